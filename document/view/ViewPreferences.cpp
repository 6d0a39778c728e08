/*
 * Keeps one integer preference in memory and in the settings section ViewHistory: loading falls
 * back to 0, and setting updates both copies at once.
 */
#include "document/view/ViewPreferences.h"

#include "services/AppSettings.h"

namespace {
const QString kSection = QStringLiteral("ViewHistory");
const QString kAlwaysShowFloatBar = QStringLiteral("AlwaysShowFloatBar");
}  // namespace

void CViewPreferences::Load()
{
    m_alwaysShowFloatBar = CAppSettings().GetInt(kSection, kAlwaysShowFloatBar, 0);
}

void CViewPreferences::SetAlwaysShowFloatBar(int show)
{
    m_alwaysShowFloatBar = show;
    CAppSettings().WriteInt(kSection, kAlwaysShowFloatBar, show);
}
