/*
 * Turns mouse input on a page's image into edits and keeps the floating pane placed by that image.
 * Outside crop mode a drag is carried out by the base handler; in crop mode a press stores the
 * grabbed corner on the page, the moves only update a rectangle on screen, and the end of the drag
 * makes that rectangle the image's clip. Rotation, resizing, replacement and reordering share one
 * order: build the undo record while the old state still exists, change the object, release the
 * record if the engine refuses, otherwise hand it to AddUndo, then refresh and mark the page.
 */
#include "editing/ImageObjectHandler.h"

#include <cmath>

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/undo/ContentObjectUndo.h"
#include "document/items/ContentDocItem.h"
#include "editing/EditFileDialogs.h"
#include "editing/ImageObjectPane.h"
#include "editing/ObjectGrips.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"

namespace {

// A tall image's pane goes beside the pointer instead of above the image.
constexpr int kTallImage = 400;
// Pixels between the pane and what it is placed by: the image's edge, or the pointer for a tall
// image.
constexpr int kPaneGap = 12;

// Null when the page, its view or the window is missing; ShowImagePane then shows nothing.
QWidget* ViewWindow(IPage* page)
{
    IPageView* view = page ? page->GetView() : nullptr;
    return view ? view->GetWindow() : nullptr;
}

}  // namespace

// The pane is a child of the view's window, not of the handler, and keeps a plain pointer back to
// the handler, so it has to go when the handler does.
CImageObjectHandler::~CImageObjectHandler()
{
    CloseImagePane();
}

// IsImage gives the image object or null, so the call that is a test here is also the cast in
// EndDrag, SetSize and ExportImage.
int CImageObjectHandler::CanHandle(IPD_PageObject* object)
{
    return object && object->IsImage() ? 1 : 0;
}

bool CImageObjectHandler::KeepRatio() const
{
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
        return true;
    // The toggle counts only while the pane is on screen; with the pane hidden, Shift alone
    // decides.
    return m_pane && m_pane->isVisible() && m_pane->IsKeepRatio();
}

int CImageObjectHandler::HitTest(IPD_PageObject* object, IPage* page, const QPoint& point)
{
    const QRect r = DeviceRect(page, object);
    if (r.isEmpty())
        return 0;
    // Crop mode narrows the hit area to the corner marks: a point on the image but away from them
    // is no hit.
    if (m_cropMode)
        return ObjectGrips::HitCropCorner(r, point) > 0 ? 1 : 0;
    return ObjectGrips::HitPart(r, point) > 0 ? 1 : 0;
}

void CImageObjectHandler::ShowObjectCursor(IPage* page, IPD_PageObject* object, const QPoint& point)
{
    const QRect r = DeviceRect(page, object);
    if (m_cropMode) {
        const int corner = ObjectGrips::HitCropCorner(r, point);
        if (corner == 1 || corner == 3)
            SetViewCursor(page, Qt::SizeFDiagCursor);
        else if (corner == 2 || corner == 4)
            SetViewCursor(page, Qt::SizeBDiagCursor);
        return;
    }
    // Indexed by the part's distance from kTopLeft, so the order must match the grip numbering in
    // ObjectGrips. Part kTopLeft + 3, for example, gives the vertical resize cursor.
    static const Qt::CursorShape kGripCursors[] = {Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::SizeBDiagCursor,
                                                   Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeHorCursor,
                                                   Qt::SizeBDiagCursor, Qt::SizeVerCursor};
    // Grips come first, then the image's inside gets the hand. The move cursor is left for points
    // outside r that HitPart still counts as the body.
    const int part = ObjectGrips::HitPart(r, point);
    if (part >= ObjectGrips::kTopLeft)
        SetViewCursor(page, kGripCursors[part - ObjectGrips::kTopLeft]);
    else if (r.contains(point))
        SetViewCursor(page, Qt::PointingHandCursor);
    else
        SetViewCursor(page, part == ObjectGrips::kBody ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

int CImageObjectHandler::OnLButtonDown(IPage* page, IPD_PageObject* object, unsigned flags, const QPoint& point)
{
    if (!object || !page) {
        CloseImagePane();
        return 1;
    }
    // A press on the image or its grips keeps the pane open, so its keep-ratio toggle still counts
    // in a drag that follows.
    if (ObjectGrips::HitPart(DeviceRect(page, object), point) == 0)
        CloseImagePane();
    // The page carries the grabbed corner in its spare value 1 until EndDrag sets it back to 0.
    // The base's press handling is skipped here, so the last point and the button state are set by
    // hand.
    if (m_cropMode) {
        page->SetSpareValue1(0);
        page->SetSpareValue1(ObjectGrips::HitCropCorner(DeviceRect(page, object), point));
        m_lastPoint = point;
        m_buttonDown = true;
        return 1;
    }
    return CPageObjectHandler::OnLButtonDown(page, object, flags, point);
}

int CImageObjectHandler::OnLButtonUp(IPage* page, IPD_PageObject* object, unsigned flags, const QPoint& point)
{
    // Shown before the base handles the release: EndDrag places again only a pane that is already
    // visible.
    ShowImagePane(page, object, point);
    CPageObjectHandler::OnLButtonUp(page, object, flags, point);
    return 1;
}

int CImageObjectHandler::OnRButtonDown(IPage* page, IPD_PageObject* object, unsigned flags, const QPoint& point)
{
    CloseImagePane();
    return CPageObjectHandler::OnRButtonDown(page, object, flags, point);
}

int CImageObjectHandler::OnMouseWheel(IPage*, IPD_PageObject*, unsigned, int, const QPoint&)
{
    // The pane sits at fixed window coordinates and would stay behind when the page scrolls or
    // zooms under it.
    CloseImagePane();
    return 0;
}

void CImageObjectHandler::OnDrag(IPage* page, IPD_PageObject* object, int part, const QPoint& press,
                                 const QPoint& previous, const QPoint& point, bool firstMove)
{
    if (!m_cropMode) {
        CPageObjectHandler::OnDrag(page, object, part, press, previous, point, firstMove);
        // Keeps the size boxes in step with the drag; Refresh also stops a typed size that is
        // still waiting to be applied.
        if (m_pane && m_pane->isVisible())
            m_pane->Refresh();
        return;
    }
    const QRect r = DeviceRect(page, object);
    const QRect before = m_cropRect;
    // Each move starts again from the image's own rectangle, not from the last crop. The first
    // move only sets the full rectangle, so a drag that ends there changes nothing.
    m_cropRect = firstMove ? r : ObjectGrips::CropDragRect(r, part, point);
    if (IPageView* view = page->GetView()) {
        // Covers the old crop frame as well as the new one, or the old lines would stay on screen.
        // The 6 extra pixels leave room for what is drawn around the edges.
        const QRect dirty = r.united(before).united(m_cropRect).adjusted(-6, -6, 6, 6);
        // The far edges are left + width and top + height because QRect::right() and bottom() lie
        // one pixel short of them: left 10 and width 100 give 110 here, but right() is 109.
        view->InvalidateRect(dirty.left(), dirty.top(), dirty.left() + dirty.width(), dirty.top() + dirty.height());
    }
}

void CImageObjectHandler::EndDrag(IPage* page, IPD_PageObject* object, int part, const QPoint& press,
                                  const QPoint& point)
{
    if (!m_cropMode) {
        CPageObjectHandler::EndDrag(page, object, part, press, point);
        if (m_pane && m_pane->isVisible()) {
            // Hiding and showing again places the pane by the image's new position. CloseImagePane
            // would lose the keep-ratio toggle, which lives in the pane.
            HideImagePane();
            ShowImagePane(page, object, point);
        }
        return;
    }
    IPD_ImageObject* image = object ? object->IsImage() : nullptr;
    // An empty crop, or one equal to the whole image, leaves no undo step.
    if (image && page && !m_cropRect.isEmpty() && m_cropRect != DeviceRect(page, object)) {
        auto* record = new CObjectChangeUndo(page->GetDocument(), page, object);
        FloatRect crop;
        page->DeviceToPageRect(m_cropRect, &crop);
        // Device y grows downwards and page y upwards, so the corners are sorted to pass left,
        // bottom, right, top in rising order.
        image->SetClipRect(std::min(crop.left, crop.right), std::min(crop.bottom, crop.top),
                           std::max(crop.left, crop.right), std::max(crop.bottom, crop.top));
        record->SetAfterState(object);
        AddUndo(page, record);
        Refresh(page);
        MarkModified(page);
    }
    // Crop mode lasts for one drag, whether or not a crop was applied.
    m_cropMode = false;
    m_cropRect = QRect();
    if (page) {
        page->SetSpareValue1(0);
        if (IPageView* view = page->GetView())
            view->Invalidate();
    }
    MarkChanged(page);
}

void CImageObjectHandler::DrawSelection(IPD_PageObject* object, IPage* page, QPainter* painter)
{
    const QRect r = DeviceRect(page, object);
    if (!page->IsObjectSelected(object)) {
        DrawObjectFrame(painter, r, false, true);
        return;
    }
    if (!m_cropMode) {
        DrawObjectFrame(painter, r, true, false);
        return;
    }
    const QColor crop(0, 100, 150);
    painter->save();
    painter->setPen(QPen(crop, 1));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the frame is
    // shrunk by 1 to stay inside r.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    for (const QRect& bar : ObjectGrips::CropMarkRects(r))
        painter->fillRect(bar, crop);
    if (!m_cropRect.isEmpty())
        painter->drawRect(m_cropRect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void CImageObjectHandler::Rotate(IPD_PageObject* object, IPage* page, float degrees)
{
    if (!object || !page)
        return;
    // The record must be built before the object turns, as it takes the state that undo goes back
    // to.
    auto* record = new CObjectChangeUndo(page->GetDocument(), page, object);
    if (object->Rotate(degrees) != 0) {
        record->Release();
        return;
    }
    record->SetAfterState(object);
    AddUndo(page, record);
    Refresh(page);
    MarkChanged(page);
    // A turned image is a change to the file like any other.
    MarkModified(page);
}

void CImageObjectHandler::SetCropMode(IPD_PageObject* object, IPage* page)
{
    m_cropMode = object != nullptr;
    // A rectangle left from an earlier crop would otherwise be drawn at once by DrawSelection.
    m_cropRect = QRect();
    if (object && page)
        if (IPageView* view = page->GetView())
            view->Invalidate();
}

// Takes the page first, as CImageObjectPane::Run needs: it calls its actions through one member
// pointer type.
void CImageObjectHandler::StartCrop(IPage* page, IPD_PageObject* object)
{
    SetCropMode(object, page);
}

IPD_PageObject* CImageObjectHandler::ReplaceImage(IPD_PageObject* object, IPage* page, const QString& path)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!object || !engine || !document)
        return nullptr;
    // The record starts from the old object and gets its after state from the replacement, a
    // different object.
    auto* record = new CObjectChangeUndo(document, page, object);
    IPD_PageObject* replacement = engine->ReplaceImage(object, QFile::encodeName(path).constData());
    if (!replacement) {
        record->Release();
        return nullptr;
    }
    EnsureContentObjectId(engine, replacement);
    page->SetSpareValue2(0);
    // The selection still refers to the old object, so it is emptied and filled with the
    // replacement.
    document->ClearSelection();
    CContentDocItem item(replacement, page);
    document->AddSelection(&item);
    record->SetAfterState(replacement);
    AddUndo(page, record);
    Refresh(page);
    MarkModified(page);
    MarkChanged(page);
    // An open pane must be given the new object, because its buttons work only on an object found
    // on the page.
    if (m_pane && m_pane->isVisible()) {
        m_pane->SetObject(page, replacement);
        m_pane->Refresh();
    }
    return replacement;
}

bool CImageObjectHandler::ExportImage(IPD_PageObject* object, const QString& path)
{
    IPD_ImageObject* image = object ? object->IsImage() : nullptr;
    return image && image->SaveToFile(QFile::encodeName(path).constData()) == 0;
}

void CImageObjectHandler::SetSize(IPD_PageObject* object, IPage* page, float width, float height)
{
    IPD_ImageObject* image = object ? object->IsImage() : nullptr;
    FloatRect b;
    // Written as !(width > 0) so that NaN is refused along with zero and negative sizes.
    if (!image || !page || object->GetBounds(&b) != 0 || !(width > 0) || !(height > 0))
        return;
    // The boxes show two decimals, so an untouched one can differ from the real size by up to
    // about 0.005. A width of 123.456 comes back as 123.46, which is 0.004 off and no resize.
    if (std::abs(b.Width() - width) < 0.005f && std::abs(b.Height() - height) < 0.005f)
        return;
    auto* record = new CObjectChangeUndo(page->GetDocument(), page, object);
    if (image->SetRect(b.left, b.bottom, b.left + width, b.bottom + height) != 0) {
        record->Release();
        return;
    }
    record->SetAfterState(object);
    AddUndo(page, record);
    Refresh(page);
    MarkModified(page);
    MarkChanged(page);
}

void CImageObjectHandler::Reorder(IPage* page, IPD_PageObject* object, int direction)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine || !object)
        return;
    auto* record = new CObjectOrderUndo(page->GetDocument(), page, object, direction);
    // Direction 2 moves to the front, any other value to the back; the record gets the same number
    // before the move.
    const int result = direction == 2 ? engine->MoveObjectToFront(object) : engine->MoveObjectToBack(object);
    if (result != 0) {
        record->Release();
        return;
    }
    AddUndo(page, record);
    Refresh(page);
    MarkModified(page);
    MarkChanged(page);
}

void CImageObjectHandler::ExportWithDialog(IPage* page, IPD_PageObject* object)
{
    const QString path = EditFileDialogs::ChooseExportFile(ViewWindow(page));
    // An empty path means no file was chosen, and nothing is written.
    if (!path.isEmpty())
        ExportImage(object, path);
}

void CImageObjectHandler::ReplaceWithDialog(IPage* page, IPD_PageObject* object)
{
    const QString path = EditFileDialogs::ChooseImageToOpen(ViewWindow(page));
    if (!path.isEmpty())
        ReplaceImage(object, page, path);
}

void CImageObjectHandler::ShowImagePane(IPage* page, IPD_PageObject* object, const QPoint& point)
{
    QWidget* window = ViewWindow(page);
    if (!window || !object || !object->IsImage())
        return;
    // Made on first use and kept until CloseImagePane. As a child of the view's window it is
    // placed in that window's coordinates, the ones DeviceRect is used in below.
    if (!m_pane)
        m_pane = new CImageObjectPane(this, window);
    m_pane->SetObject(page, object);
    m_pane->Refresh();
    const QSize size = m_pane->sizeHint();
    const QRect client = window->rect();
    const QRect r = DeviceRect(page, object);
    QRect placed;
    if (r.height() > kTallImage) {
        int left = std::max(0, point.x() - kPaneGap);
        // Pulls the pane back to the window's right edge: left 700, width 300 and a right edge of
        // 799 give 499.
        if (left + size.width() > client.right())
            left -= left + size.width() - client.right();
        int top = point.y() - kPaneGap - size.height();
        if (top < 0)
            top = point.y() + kPaneGap;
        placed = QRect(QPoint(left, top), size);
    } else {
        // Centred on the image: left 100, width 200 and a pane 300 wide give 50. If there is no
        // room above, the pane goes below.
        const int left = std::max(0, r.left() + r.width() / 2 - size.width() / 2);
        int top = r.top() - kPaneGap - size.height();
        if (top < 0)
            top = r.bottom() + kPaneGap;
        placed = QRect(QPoint(left, top), size);
    }
    m_pane->setGeometry(placed);
    m_pane->show();
    m_pane->raise();
}

// Keeps the pane and its toggle for the next ShowImagePane, unlike CloseImagePane.
void CImageObjectHandler::HideImagePane()
{
    if (m_pane)
        m_pane->hide();
}

void CImageObjectHandler::CloseImagePane()
{
    // The pane may be the sender of the action that closes it: it goes once its handler returned.
    if (m_pane) {
        m_pane->hide();
        m_pane->deleteLater();
    }
    // Cleared at once, since deleteLater leaves the pane alive for a while and ShowImagePane would
    // otherwise bring back one about to be deleted.
    m_pane = nullptr;
}
