#include "annotations/AnnotSettings.h"

#include "annotations/AnnotKinds.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

CAnnotSettings::CAnnotSettings()
{
    const QString user = UserName();
    const QString unknownKind = GetAnnotKindName(0);
    for (int kind = 0; kind < kKinds; ++kind) {
        auto record = std::make_unique<CAnnotSetting>();
        record->author = user;
        record->subject = unknownKind;
        record->Load(kind);
        m_records[size_t(kind)] = std::move(record);
    }
}

CAnnotSetting* CAnnotSettings::GetAt(int kind)
{
    if (kind < 0 || kind >= kKinds)
        kind = 0;
    return m_records[size_t(kind)].get();
}

QString CAnnotSettings::UserName()
{
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}
