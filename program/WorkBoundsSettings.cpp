#include "program/WorkBoundsSettings.h"

#include "services/AppSettings.h"

namespace {
const char* const kSection = "CmnSettings\\WorkBounds";

int ReadBound(const CAppSettings& settings, const char* name, int defaultValue)
{
    const int value = settings.GetInt(QString::fromLatin1(kSection), QString::fromLatin1(name), defaultValue);
    // The engine takes a negative bound as none at all: a damaged value must not lift the bound.
    return value < 0 ? defaultValue : value;
}
}  // namespace

PD_WorkBounds CWorkBoundsSettings::Read()
{
    const PD_WorkBounds defaults;
    const CAppSettings settings;
    PD_WorkBounds bounds;
    bounds.pageMilliseconds = ReadBound(settings, "PageMilliseconds", defaults.pageMilliseconds);
    bounds.pageMegabytes = ReadBound(settings, "PageMegabytes", defaults.pageMegabytes);
    bounds.openMilliseconds = ReadBound(settings, "OpenMilliseconds", defaults.openMilliseconds);
    bounds.openMegabytes = ReadBound(settings, "OpenMegabytes", defaults.openMegabytes);
    return bounds;
}

void CWorkBoundsSettings::Apply()
{
    const PD_WorkBounds bounds = Read();
    PDSDK_SetWorkBounds(&bounds);
}
