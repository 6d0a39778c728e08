#include "common/ChildEntry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace orvend::test {
namespace {
// Filled by static initialisers of the test files, before main().
std::map<std::string, ChildEntry>& Entries()
{
    static std::map<std::string, ChildEntry> entries;
    return entries;
}
}  // namespace

bool RegisterChildEntry(const char* name, ChildEntry entry)
{
    Entries()[name] = entry;
    return true;
}

int RunChildEntryFromEnvironment(int argc, char** argv)
{
    const char* name = std::getenv(kChildEntryVariable);
    if (!name || !*name)
        return -1;
    const auto found = Entries().find(name);
    if (found == Entries().end()) {
        std::fprintf(stderr, "no child entry named %s\n", name);
        return 127;
    }
    const int status = found->second(argc, argv);
    return status < 0 ? 255 : status;  // never taken for "no entry"
}

}  // namespace orvend::test
