#include "app/HostSettings.h"

#include "services/SystemFontList.h"

namespace {
constexpr int kFirstKind = 1;
constexpr int kLastKind = 28;
}  // namespace

CHostSettings::CHostSettings()
{
    ClearKindColors();
}

CHostSettings::~CHostSettings() = default;

void CHostSettings::SetKindColor(int annotType, int color)
{
    if (annotType >= kFirstKind && annotType <= kLastKind)
        m_kindColors[annotType] = color;
}

int CHostSettings::GetKindColor(int annotType)
{
    if (annotType < kFirstKind || annotType > kLastKind)
        return -1;
    return m_kindColors[annotType];
}

void CHostSettings::ReleaseFontList()
{
    m_fontList.reset();
}

IFontList* CHostSettings::GetFontList()
{
    if (!m_fontList)
        m_fontList = CSystemFontList::CreateFromSystem();
    return m_fontList.get();
}
