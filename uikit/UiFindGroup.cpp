/*
 * Adjusts the base layout by widening the group to the left and shifting the search box, then
 * paints a grey ground beneath the base class's content.
 */
#include "uikit/UiFindGroup.h"

#include <QPainter>

#include "uikit/UiButton.h"

void CUiFindGroup::Layout()
{
    CUiEditGroup::Layout();
    QRect group = GetRect();
    group.setLeft(group.left() - group.height() / 4);
    SetRect(group, 0);
    CUiButton* box = FindById(m_findBoxId);
    if (!box)
        return;
    const QRect r = box->GetRect();
    const int groupBottom = group.y() + group.height();
    const int boxBottom = r.y() + r.height();
    // Half the distance between the bottoms centres a box that starts at the group's top: bottoms
    // 40 and 30 move it down 5.
    if (groupBottom != boxBottom)
        box->SetRect(r.translated(0, (groupBottom - boxBottom) / 2));
}

void CUiFindGroup::Paint(QPainter& painter)
{
    if (!IsVisible())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(237, 237, 237), 1));
    painter.setBrush(QColor(237, 237, 237));
    painter.drawRoundedRect(GetRect().adjusted(-1, -1, 1, 1), 2, 2);
    painter.restore();
    CUiEditGroup::Paint(painter);
}
