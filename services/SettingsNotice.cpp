#include "services/SettingsNotice.h"

#include "services/AppSettings.h"
#include "services/LangService.h"

#include <QDir>

QString TakeUnreadableSettingsNotice()
{
    const QString backup = CAppSettings::TakeUnreadableFileBackup();
    if (backup.isEmpty())
        return QString();
    QString text = LoadLangString("OrvendPDF", kUnreadableSettingsTextId);
    // The path is an argument, not part of the format: a "%" in it stays as it is.
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, QDir::toNativeSeparators(backup));
    return text;
}
