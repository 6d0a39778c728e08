#include "services/AppSettings.h"

#include "services/SettingsFileStore.h"
#include "services/SettingsIniFile.h"

#include <QStandardPaths>

#include <limits>

namespace {

// A section path goes into a "[...]" line of the file: it must have a name and no line break.
bool IsUsableSection(const QString& section)
{
    return !CSettingsIniFile::NormaliseSection(section).isEmpty() && !section.contains(u'\n') &&
        !section.contains(u'\r');
}

SettingsValue IntValue(int value)
{
    SettingsValue stored;
    stored.kind = SettingsValue::Kind::Int;
    stored.number = value;
    return stored;
}

}  // namespace

CAppSettings::CAppSettings() = default;
CAppSettings::~CAppSettings() = default;

QString CAppSettings::SettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/OrvendPDF/OrvendPDF.ini");
}

std::shared_ptr<const CSettingsIniFile> CAppSettings::ReadFile() const
{
    return CSettingsFileStore::Read(SettingsFilePath());
}

bool CAppSettings::Update(const std::function<bool(CSettingsIniFile&)>& change)
{
    return CSettingsFileStore::Modify(SettingsFilePath(), change);
}

void CAppSettings::Read(const std::function<void(const CSettingsIniFile&)>& reader) const
{
    reader(*ReadFile());
}

QString CAppSettings::TakeUnreadableFileBackup()
{
    return CSettingsFileStore::TakeUnreadableFileBackup(SettingsFilePath());
}

int CAppSettings::GetInt(const QString& section, const QString& name, int defaultValue) const
{
    const auto contents = ReadFile();
    const SettingsValue* value = contents->Find(section, name);
    if (!value)
        return defaultValue;
    switch (value->kind) {
    case SettingsValue::Kind::Int: return value->number;
    case SettingsValue::Kind::String: {
        bool ok = false;
        const qlonglong number = value->text.trimmed().toLongLong(&ok, 10);
        const bool fits = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
        return ok && fits ? static_cast<int>(number) : defaultValue;
    }
    case SettingsValue::Kind::Binary: break;
    }
    return defaultValue;
}

QString CAppSettings::GetString(const QString& section, const QString& name, const QString& defaultValue) const
{
    const auto contents = ReadFile();
    const SettingsValue* value = contents->Find(section, name);
    if (!value)
        return defaultValue;
    switch (value->kind) {
    case SettingsValue::Kind::String: return value->text;
    case SettingsValue::Kind::Int: return QString::number(value->number);
    case SettingsValue::Kind::Binary: break;
    }
    return defaultValue;
}

QByteArray CAppSettings::GetBinary(const QString& section, const QString& name, const QByteArray& defaultValue) const
{
    const auto contents = ReadFile();
    const SettingsValue* value = contents->Find(section, name);
    if (!value || value->kind != SettingsValue::Kind::Binary)
        return defaultValue;
    return value->bytes;
}

int CAppSettings::GetSubKeyCount(const QString& section) const
{
    return static_cast<int>(ReadFile()->ChildSections(section).size());
}

QString CAppSettings::GetSubKeyName(const QString& section, int index) const
{
    const QStringList children = ReadFile()->ChildSections(section);
    return index >= 0 && index < children.size() ? children.at(index) : QString();
}

QString CAppSettings::GetValueName(const QString& section, int index) const
{
    const QStringList names = ReadFile()->ValueNames(section);
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

bool CAppSettings::WriteInt(const QString& section, const QString& name, int value)
{
    return IsUsableSection(section) &&
        Update([&](CSettingsIniFile& contents) { return contents.Set(section, name, IntValue(value)); });
}

bool CAppSettings::WriteString(const QString& section, const QString& name, const QString& value)
{
    if (value.isNull())
        return DeleteValue(section, name);
    return IsUsableSection(section) &&
        Update([&](CSettingsIniFile& contents) { return contents.SetString(section, name, value); });
}

bool CAppSettings::WriteBinary(const QString& section, const QString& name, const QByteArray& value)
{
    SettingsValue stored;
    stored.kind = SettingsValue::Kind::Binary;
    stored.bytes = value;
    return IsUsableSection(section) &&
        Update([&](CSettingsIniFile& contents) { return contents.Set(section, name, stored); });
}

bool CAppSettings::DeleteValue(const QString& section, const QString& name)
{
    return IsUsableSection(section) &&
        Update([&](CSettingsIniFile& contents) { return contents.RemoveValue(section, name); });
}

bool CAppSettings::DeleteSection(const QString& section)
{
    return IsUsableSection(section) && Update([&](CSettingsIniFile& contents) { return contents.RemoveTree(section); });
}

bool CAppSettings::WriteAll(const std::function<void(CSettingsIniFile&)>& changes)
{
    return Update([&](CSettingsIniFile& contents) {
        changes(contents);
        return true;
    });
}

bool CAppSettings::CreateSectionKey(const QString& section)
{
    return IsUsableSection(section) && Update([&](CSettingsIniFile& contents) { return contents.AddSection(section); });
}
