#include "app/services/AppSettings.h"

#include "app/services/SettingsIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <limits>
#include <mutex>

namespace {

// How long a writer waits for another thread or process to finish its write.
constexpr int kLockWaitMs = 10000;

// QLockFile keeps other processes out; threads of this process also queue here, because a
// lock file held by this process would not keep out a second thread of it.
std::mutex& ProcessWriteMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A section path goes into a "[...]" line of the file: it must have a name and no line break.
bool IsUsableSection(const QString& section)
{
    return !CSettingsIniFile::NormaliseSection(section).isEmpty() && !section.contains(u'\n') &&
        !section.contains(u'\r');
}

}  // namespace

CAppSettings::CAppSettings() = default;
CAppSettings::~CAppSettings() = default;

QString CAppSettings::SettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/OrvendPDF/OrvendPDF.ini");
}

CSettingsIniFile CAppSettings::ReadFile() const
{
    // Writers replace the file by renaming, so a reader sees either the old or the new whole.
    QFile file(SettingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return CSettingsIniFile();
    return CSettingsIniFile::Parse(file.readAll());
}

bool CAppSettings::Modify(const std::function<bool(CSettingsIniFile&)>& change)
{
    const QString path = SettingsFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;

    std::lock_guard<std::mutex> threadLock(ProcessWriteMutex());
    QLockFile processLock(path + QStringLiteral(".lock"));
    if (!processLock.tryLock(kLockWaitMs))
        return false;

    CSettingsIniFile contents = ReadFile();
    if (!change(contents))
        return true;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = contents.Serialise();
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

int CAppSettings::GetInt(const QString& section, const QString& name, int defaultValue) const
{
    const CSettingsIniFile contents = ReadFile();
    const SettingsValue* value = contents.Find(section, name);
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
    const CSettingsIniFile contents = ReadFile();
    const SettingsValue* value = contents.Find(section, name);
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
    const CSettingsIniFile contents = ReadFile();
    const SettingsValue* value = contents.Find(section, name);
    if (!value || value->kind != SettingsValue::Kind::Binary)
        return defaultValue;
    return value->bytes;
}

int CAppSettings::GetSubKeyCount(const QString& section) const
{
    return static_cast<int>(ReadFile().ChildSections(section).size());
}

QString CAppSettings::GetSubKeyName(const QString& section, int index) const
{
    const QStringList children = ReadFile().ChildSections(section);
    return index >= 0 && index < children.size() ? children.at(index) : QString();
}

QString CAppSettings::GetValueName(const QString& section, int index) const
{
    const QStringList names = ReadFile().ValueNames(section);
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

bool CAppSettings::WriteInt(const QString& section, const QString& name, int value)
{
    SettingsValue stored;
    stored.kind = SettingsValue::Kind::Int;
    stored.number = value;
    return IsUsableSection(section) && Modify([&](CSettingsIniFile& contents) {
               contents.Set(section, name, stored);
               return true;
           });
}

bool CAppSettings::WriteString(const QString& section, const QString& name, const QString& value)
{
    if (value.isNull())
        return DeleteValue(section, name);
    SettingsValue stored;
    stored.kind = SettingsValue::Kind::String;
    stored.text = value;
    return IsUsableSection(section) && Modify([&](CSettingsIniFile& contents) {
               contents.Set(section, name, stored);
               return true;
           });
}

bool CAppSettings::WriteBinary(const QString& section, const QString& name, const QByteArray& value)
{
    SettingsValue stored;
    stored.kind = SettingsValue::Kind::Binary;
    stored.bytes = value;
    return IsUsableSection(section) && Modify([&](CSettingsIniFile& contents) {
               contents.Set(section, name, stored);
               return true;
           });
}

bool CAppSettings::DeleteValue(const QString& section, const QString& name)
{
    return IsUsableSection(section) &&
        Modify([&](CSettingsIniFile& contents) { return contents.RemoveValue(section, name); });
}

bool CAppSettings::DeleteSection(const QString& section)
{
    return IsUsableSection(section) && Modify([&](CSettingsIniFile& contents) { return contents.RemoveTree(section); });
}

bool CAppSettings::WriteAll(const std::function<void(CSettingsIniFile&)>& changes)
{
    return Modify([&](CSettingsIniFile& contents) {
        changes(contents);
        return true;
    });
}

bool CAppSettings::CreateSectionKey(const QString& section)
{
    return IsUsableSection(section) && Modify([&](CSettingsIniFile& contents) { return contents.AddSection(section); });
}
