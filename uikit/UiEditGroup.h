#pragma once
// The element group of the tool panes, the page bar, the start page and the navigation panes:
// the kit's group, and optionally every element stretched to the group's right edge after each
// layout (the start-page lists use that for rows that span the list).
#include "uikit/UiElementGroup.h"

class CUiEditGroup : public CUiElementGroup {
public:
    CUiEditGroup(QWidget* owner, int direction) : CUiElementGroup(owner, direction) {}

    void Layout() override;
    void SetStretchItems(int stretch) { m_stretch = stretch; }

private:
    int m_stretch = 0;
};
