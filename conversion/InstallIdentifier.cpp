#include "conversion/InstallIdentifier.h"

#include <QUuid>

#include "services/AppSettings.h"
#include "services/SettingsIniFile.h"

namespace {
const QString kSection = QStringLiteral("Online");
const QString kName = QStringLiteral("InstallId");
}  // namespace

QString InstallIdentifier()
{
    QString identifier = CAppSettings().GetString(kSection, kName);
    if (!identifier.isEmpty())
        return identifier;
    identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Another process may have made one meanwhile: the stored one wins.
    CAppSettings().Update([&identifier](CSettingsIniFile& file) {
        const SettingsValue* stored = file.Find(kSection, kName);
        if (stored && stored->kind == SettingsValue::Kind::String && !stored->text.isEmpty()) {
            identifier = stored->text;
            return false;
        }
        return file.SetString(kSection, kName, identifier);
    });
    return identifier;
}
