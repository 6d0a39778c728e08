#include "editing/PageObjectHandler.h"

#include <QCursor>
#include <QPainter>
#include <QWidget>

#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/IUndoManager.h"
#include "document/undo/ContentObjectUndo.h"
#include "document/items/ContentDocItem.h"
#include "editing/ObjectGrips.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"

CPageObjectHandler::~CPageObjectHandler() = default;

IDocument* CPageObjectHandler::DocumentOf(IPage* page)
{
    return page ? page->GetDocument() : nullptr;
}

QRect CPageObjectHandler::DeviceRect(IPage* page, IPD_PageObject* object)
{
    FloatRect bounds;
    QRect r;
    if (page && object && object->GetBounds(&bounds) == 0)
        page->PageToDeviceRect(bounds, &r);
    return r;
}

void CPageObjectHandler::ApplyRect(IPD_PageObject* object, const FloatRect& target)
{
    FloatRect bounds;
    if (!object || object->GetBounds(&bounds) != 0)
        return;
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    if (matrix->MatchRect(target, bounds) == 0)
        object->Transform(matrix.get());
}

void CPageObjectHandler::MarkChanged(IPage* page)
{
    if (page)
        page->SetFlags(page->GetFlags() | kPageObjectsChanged);
}

void CPageObjectHandler::MarkModified(IPage* page)
{
    if (IDocument* document = DocumentOf(page))
        document->SetModified(1);
}

void CPageObjectHandler::Refresh(IPage* page)
{
    if (IPageView* view = page ? page->GetView() : nullptr) {
        view->RefreshView();
        view->Invalidate();
    }
}

void CPageObjectHandler::AddUndo(IPage* page, IUndoItem* record)
{
    IDocument* document = DocumentOf(page);
    IUndoManager* undo = document ? document->GetUndoManager() : nullptr;
    if (undo)
        undo->Add(record);
    else
        record->Release();
}

void CPageObjectHandler::SetViewCursor(IPage* page, const QCursor& cursor)
{
    IPageView* view = page ? page->GetView() : nullptr;
    if (QWidget* window = view ? view->GetWindow() : nullptr)
        window->setCursor(cursor);
}

void CPageObjectHandler::SelectFirst(IPage* page, IPD_PageObject* object)
{
    IDocument* document = DocumentOf(page);
    if (!document)
        return;
    if (document->GetSelectionCount() > 0)
        if (IDocItem* first = document->GetSelection(0))
            document->RemoveSelection(first);
    CContentDocItem item(object, page);
    document->AddSelection(&item);
}

void CPageObjectHandler::ShowObjectCursor(IPage* page, IPD_PageObject* object, const QPoint& point)
{
    const QRect r = DeviceRect(page, object);
    SetViewCursor(page, r.adjusted(-2, -2, 2, 2).contains(point) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

int CPageObjectHandler::OnLButtonDown(IPage* page, IPD_PageObject* object, unsigned, const QPoint& point)
{
    if (!object || !page)
        return 1;
    // A drag whose release never reached the handler still leaves its step.
    if (m_pending) {
        m_pending->CaptureAfterState();
        AddUndo(page, m_pending.release());
    }
    m_lastPoint = point;
    m_buttonDown = true;
    ShowObjectCursor(page, object, point);
    const int part = ObjectGrips::HitPart(DeviceRect(page, object), point);
    if (part > 0)
        page->SetSpareValue1(part);
    if (page->IsObjectSelected(object))
        return 1;
    SelectFirst(page, object);
    if (IPageView* view = page->GetView())
        view->Invalidate();
    return 1;
}

int CPageObjectHandler::OnLButtonUp(IPage* page, IPD_PageObject* object, unsigned, const QPoint& point)
{
    m_buttonDown = false;
    m_lastPoint = QPoint();
    if (page && object && page->IsObjectSelected(object))
        ShowObjectCursor(page, object, point);
    return 0;
}

int CPageObjectHandler::SetCursor(IPage* page, IPD_PageObject* object, unsigned, const QPoint& point)
{
    if (!page || !object)
        return 0;
    if (page->GetSpareValue2() != reinterpret_cast<long long>(object)) {
        page->SetSpareValue2(reinterpret_cast<long long>(object));
        if (IPageView* view = page->GetView())
            view->Invalidate();
    }
    if (page->IsObjectSelected(object))
        ShowObjectCursor(page, object, point);
    else
        SetViewCursor(page, Qt::PointingHandCursor);
    return 1;
}

int CPageObjectHandler::OnRButtonDown(IPage* page, IPD_PageObject* object, unsigned, const QPoint&)
{
    if (!page || !object)
        return 0;
    SelectFirst(page, object);
    if (IPageView* view = page->GetView())
        view->Invalidate();
    return 1;
}

int CPageObjectHandler::OnKeyDown(IPage* page, IDocItem* item, unsigned key, unsigned)
{
    auto* object = item ? static_cast<IPD_PageObject*>(item->GetObject()) : nullptr;
    if (!page || !object || !CanHandle(object))
        return 0;
    float dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = 1; break;
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: dy = -1; break;
    case Qt::Key_Delete: Delete(object, page); return 1;
    default: return 1;  // the key counts as handled
    }
    auto record = std::make_unique<CObjectChangeUndo>(DocumentOf(page), page, object);
    if (object->Translate(dx, dy) != 0)
        return 1;
    record->SetAfterState(object);
    AddUndo(page, record.release());
    Refresh(page);
    MarkChanged(page);
    // A nudge changes the file as much as a drag does.
    MarkModified(page);
    return 1;
}

void CPageObjectHandler::OnDrag(IPage* page, IPD_PageObject* object, int part, const QPoint& press,
                                const QPoint& previous, const QPoint& point, bool firstMove)
{
    if (!page || !object || part <= 0)
        return;
    ShowObjectCursor(page, object, press);
    if (!m_pending)
        m_pending = std::make_unique<CObjectChangeUndo>(DocumentOf(page), page, object);
    PointF q, p2, x;
    page->DeviceToPagePoint(firstMove ? press : previous, &q);
    page->DeviceToPagePoint(previous, &p2);
    page->DeviceToPagePoint(point, &x);
    if (part == ObjectGrips::kBody) {
        object->Translate(x.x - q.x, x.y - q.y);
    } else {
        FloatRect bounds;
        if (object->GetBounds(&bounds) == 0)
            ApplyRect(object, ObjectGrips::ResizedRect(part, KeepRatio(), bounds, q, p2, x));
    }
    Refresh(page);
    MarkChanged(page);
}

void CPageObjectHandler::EndDrag(IPage* page, IPD_PageObject* object, int, const QPoint&, const QPoint&)
{
    if (m_pending && object) {
        m_pending->SetAfterState(object);
        AddUndo(page, m_pending.release());
    }
    m_pending.reset();
    if (page)
        page->SetSpareValue1(0);
    MarkChanged(page);
    MarkModified(page);
    if (IPageView* view = page ? page->GetView() : nullptr)
        view->Invalidate();
}

void CPageObjectHandler::Delete(IPD_PageObject* object, IPage* page)
{
    IDocument* document = DocumentOf(page);
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!document || !engine || !object)
        return;
    document->ClearSelection();
    page->SetSpareValue2(0);
    AddUndo(page, new CObjectDeleteUndo(document, page, object));
    engine->RemoveObject(object);
    Refresh(page);
    MarkModified(page);
    MarkChanged(page);
}

void CPageObjectHandler::DrawSelection(IPD_PageObject* object, IPage* page, QPainter* painter)
{
    const bool selected = page->IsObjectSelected(object) != 0;
    DrawObjectFrame(painter, DeviceRect(page, object), selected, !selected);
}

void DrawObjectFrame(QPainter* painter, const QRect& r, bool grips, bool hover)
{
    const QColor colour = (grips || hover) ? QColor(0, 0, 255) : QColor(125, 125, 125);
    painter->save();
    if (grips)
        for (const QRect& grip : ObjectGrips::GripRects(r))
            painter->fillRect(grip, colour);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->restore();
}
