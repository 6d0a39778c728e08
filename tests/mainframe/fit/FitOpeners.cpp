#include "FitOpeners.h"

#include <algorithm>

namespace {
std::vector<std::pair<QString, FitOpener>>& Registry()
{
    // Made on first use: the openers register from other files' static initialisation.
    static std::vector<std::pair<QString, FitOpener>> registry;
    return registry;
}
}  // namespace

bool RegisterFitOpener(const char* name, FitOpener opener)
{
    Registry().emplace_back(QString::fromLatin1(name), opener);
    return true;
}

std::vector<std::pair<QString, FitOpener>> FitOpeners()
{
    auto openers = Registry();
    std::sort(openers.begin(), openers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return openers;
}
