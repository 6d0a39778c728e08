#pragma once
// The find group of the tool pane: magnifier, search box and clear button on a light-grey
// rounded ground; the box is centred vertically in the group.
#include "uikit/UiEditGroup.h"

class CUiFindGroup : public CUiEditGroup {
public:
    CUiFindGroup(QWidget* owner, int direction) : CUiEditGroup(owner, direction) {}

    void Layout() override;
    void Paint(QPainter& painter) override;

    // The element that holds the search text.
    void SetFindBoxId(int commandId) { m_findBoxId = commandId; }

private:
    int m_findBoxId = -1;
};
