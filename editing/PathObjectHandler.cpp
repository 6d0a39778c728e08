#include "editing/PathObjectHandler.h"

#include "contracts/IPage.h"
#include "editing/ObjectGrips.h"
#include "engine/IPD_PageObject.h"

int CPathObjectHandler::CanHandle(IPD_PageObject* object)
{
    return object && object->IsPath() ? 1 : 0;
}

void CPathObjectHandler::OnDrag(IPage* page, IPD_PageObject* object, int part, const QPoint& press,
                                const QPoint& previous, const QPoint& point, bool firstMove)
{
    if (part == ObjectGrips::kBody) {
        CPageObjectHandler::OnDrag(page, object, part, press, previous, point, firstMove);
        return;
    }
    if (!page || !object || part <= 0)
        return;
    // A resize by the grips is one undo step like a move: EndDrag hands the record over.
    if (!m_pending)
        m_pending = std::make_unique<CObjectChangeUndo>(DocumentOf(page), page, object);
    PointF q, p2, x;
    page->DeviceToPagePoint(firstMove ? press : previous, &q);
    page->DeviceToPagePoint(previous, &p2);
    page->DeviceToPagePoint(point, &x);
    FloatRect bounds;
    if (object->GetBounds(&bounds) == 0)
        ApplyRect(object, ObjectGrips::ResizedRect(part, false, bounds, q, p2, x));
    Refresh(page);
    MarkChanged(page);
}
