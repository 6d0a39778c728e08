/*
 * Runs the base layout first, because the right edge that the elements are widened to comes from
 * the group rectangle it computes.
 */
#include "uikit/UiEditGroup.h"

#include "uikit/UiButton.h"

void CUiEditGroup::Layout()
{
    CUiElementGroup::Layout();
    if (!m_stretch)
        return;
    const int right = GetRect().x() + GetRect().width();
    for (int i = 0; i < GetCount(); ++i) {
        CUiButton* element = GetAt(i);
        QRect box = element->GetRect();
        box.setWidth(right - box.x());
        element->SetRect(box);
    }
}
