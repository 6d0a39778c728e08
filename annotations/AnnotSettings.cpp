/*
 * Creates a kind's defaults record on the first request and hands out that same record afterwards,
 * with the login name looked up once and shared by all records.
 */
#include "annotations/AnnotSettings.h"


#include <pwd.h>
#include <unistd.h>

#include <vector>

CAnnotSetting* CAnnotSettings::GetAt(int kind)
{
    kind = ValidKind(kind);
    std::unique_ptr<CAnnotSetting>& record = m_records[size_t(kind)];
    if (!record) {
        if (!m_userNameRead) {
            m_userName = UserName();
            m_userNameRead = true;
        }
        record = std::make_unique<CAnnotSetting>();
        // Set before Load, which passes the current author as the fallback for a missing one.
        record->author = m_userName;
        record->Load(kind);
    }
    return record.get();
}

bool CAnnotSettings::IsLoaded(int kind) const
{
    return m_records[size_t(ValidKind(kind))] != nullptr;
}

QString CAnnotSettings::UserName()
{
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry and then leaves found null, so both are
    // tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}
