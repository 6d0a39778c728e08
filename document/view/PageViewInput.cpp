#include "document/view/PageViewInput.h"

#include "contracts/IHost.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "document/model/IDocumentFrameHost.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewCommands.h"
#include "document/view/PageViewLayout.h"
#include "document/view/PageViewNotes.h"
#include "document/view/PageViewPages.h"
#include "document/view/ViewDocItem.h"
#include "document/view/ViewInputFlags.h"
#include "document/view/ViewPage.h"
#include "document/view/ZoomLadder.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Viewer.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <cstdlib>
#include <cstring>

namespace {

QPoint ViewPointOf(const QMouseEvent* event)
{
    return event->position().toPoint();
}

bool IsAnnotType(const QString& typeName)
{
    return typeName == QLatin1String("Annot");
}

// Object-dispatch kinds, one per pointer message.
enum DispatchKind {
    kDispatchLDown,
    kDispatchLUp,
    kDispatchLDbl,
    kDispatchMove,
    kDispatchRDown,
    kDispatchRUp,
    kDispatchWheel
};

}  // namespace

CPageViewInput::CPageViewInput(COrvEdt_PDFView& view) : m_view(view)
{
    m_clock.start();
}

ITool* CPageViewInput::CurrentTool()
{
    IHost* host = m_view.Host();
    return host ? host->GetCurrentTool() : nullptr;
}

bool CPageViewInput::ToolIsCapturing()
{
    ITool* tool = CurrentTool();
    return tool && tool->IsCapturing();
}

// ---------------------------------------------------------------- Qt events

bool CPageViewInput::OnViewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The view keeps its own 500 ms rule: the system's double click is one more press.
    case QEvent::MouseButtonDblClick: MousePress(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonRelease: MouseRelease(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseMove: MouseMove(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::Wheel: Wheel(static_cast<QWheelEvent*>(event)); return true;
    default: return false;
    }
}

void CPageViewInput::MousePress(QMouseEvent* event)
{
    const unsigned flags = ViewInput::FlagsOf(event->buttons(), event->modifiers());
    // A press on the page takes the edit commands back from the note that had them (a note
    // opened by this press takes them again).
    m_view.Notes().SetActiveEditWindow(nullptr);
    if (event->button() == Qt::LeftButton) {
        // Real events carry their time; events made by other code may not.
        m_lastEventTime = event->timestamp() ? static_cast<qint64>(event->timestamp()) : m_clock.elapsed();
        m_view.OnLButtonDown(flags, ViewPointOf(event));
    } else if (event->button() == Qt::RightButton) {
        m_view.OnRButtonDown(flags, ViewPointOf(event));
    }
    event->accept();
}

void CPageViewInput::MouseRelease(QMouseEvent* event)
{
    const unsigned flags = ViewInput::FlagsOf(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        m_view.OnLButtonUp(flags, ViewPointOf(event));
    else if (event->button() == Qt::RightButton && !m_view.OnRButtonUp(flags, ViewPointOf(event)))
        m_view.ShowContextMenu(ViewPointOf(event));
    event->accept();
}

void CPageViewInput::MouseMove(QMouseEvent* event)
{
    m_view.OnMouseMove(ViewInput::FlagsOf(event->buttons(), event->modifiers()), ViewPointOf(event));
    event->accept();
}

void CPageViewInput::Wheel(QWheelEvent* event)
{
    // The position is taken from the global point, so that a wheel event forwarded by another
    // window (the navigation pane) still hits the page under the pointer in view pixels.
    const QPoint point = m_view.viewport()->mapFromGlobal(event->globalPosition()).toPoint();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const unsigned flags = ViewInput::FlagsOf(event->buttons(), event->modifiers());
    m_view.OnMouseWheel(flags, event->angleDelta().y(), point, ctrl);
    event->accept();
}

void CPageViewInput::KeyPress(QKeyEvent* event)
{
    m_view.OnKeyDown(event->key(), event->modifiers(), event->isAutoRepeat());
    // The typed character follows its key press, as the press gives it: taken at the release it
    // lost a Shift let go first ("X" came out "x"), came once for a held key, and came in the
    // order the keys were let go rather than pressed.
    if (!event->text().isEmpty())
        if (ITool* tool = CurrentTool())
            tool->OnChar(event->text().at(0).unicode(), ViewInput::FlagsOf(Qt::NoButton, event->modifiers()));
    event->accept();
}

void CPageViewInput::KeyRelease(QKeyEvent* event)
{
    const unsigned flags = ViewInput::FlagsOf(Qt::NoButton, event->modifiers());
    const unsigned key = static_cast<unsigned>(event->key());
    ITool* tool = CurrentTool();
    IDocument* document = m_view.GetDocument();
    int handled = 0;
    if (ToolIsCapturing())
        handled = tool->OnKeyUp(key, flags);
    else if (document)
        handled = document->OnKeyUp(m_view.Pages().GetPage(m_view.Layout().GetCurrentPageIndex()), key,
                                    event->isAutoRepeat() ? 1 : 0, flags);
    if (!handled && tool)
        tool->OnKeyUp(key, flags);
    event->accept();
}

void CPageViewInput::InputMethod(QInputMethodEvent* event)
{
    if (ITool* tool = CurrentTool())
        for (QChar character : event->commitString())
            tool->OnChar(character.unicode(), 0);
    event->accept();
}

// ---------------------------------------------------------------- object dispatch

int CPageViewInput::DispatchToObject(int kind, CViewPage* page, unsigned flags, QPoint* point, int delta)
{
    IHost* host = m_view.Host();
    if (!host || !page)
        return 0;
    QString typeName;
    IPD_Annot* annot = page->HitTestAnnot(*point, &typeName);
    if (!annot)
        return -1;
    CViewDocItem item(annot, page, typeName);
    switch (kind) {
    case kDispatchLDown: return host->DispatchLButtonDown(page, &item, flags, point);
    case kDispatchLUp: return host->DispatchLButtonUp(page, &item, flags, point);
    case kDispatchLDbl: return host->DispatchLButtonDblClk(page, &item, flags, point);
    case kDispatchMove: return host->DispatchMouseMove(page, &item, flags, point);
    case kDispatchRDown: return host->DispatchRButtonDown(page, &item, flags, point);
    case kDispatchRUp: return host->DispatchRButtonUp(page, &item, flags, point);
    default: return host->DispatchMouseWheel(page, &item, flags, static_cast<short>(delta), point);
    }
}

void CPageViewInput::DropSelectionItems(bool keepAnnotItems)
{
    IDocument* document = m_view.GetDocument();
    if (!document)
        return;
    bool removed = false;
    for (int i = document->GetSelectionCount() - 1; i >= 0; --i) {
        IDocItem* item = document->GetSelection(i);
        if (!item)
            continue;
        const QString handler = item->GetHandlerName();
        const bool annotItem =
            keepAnnotItems ? handler.contains(QLatin1String("Annot_")) : handler.startsWith(QLatin1String("Annot_"));
        if (annotItem == keepAnnotItems)
            continue;
        document->RemoveSelection(item);
        removed = true;
    }
    if (removed)
        m_view.viewport()->update();
}

void CPageViewInput::TakeCurrentPage(CViewPage* page)
{
    m_view.Layout().SetCurrentPage(m_view.Pages().IndexOfPage(page));
}

// ---------------------------------------------------------------- pointer handlers

void CPageViewInput::OnLButtonDown(unsigned flags, QPoint point)
{
    m_view.ClearSearchHighlights();
    m_buttonDownPoint = point;
    // Every new press may start a drag of the selected annotations: its first move is first.
    m_firstDragMove = true;
    const qint64 tick = m_lastEventTime;
    // A second press within 500 ms is a double click only near the first one: quick clicks at
    // different places are clicks (a polygon's corners; taken for a double click, the second
    // corner ended the polygon with one corner, which left nothing and went back to "Hand").
    const QPoint offset = point - m_lastPressPoint;
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    if (m_lastPressTick >= 0 && tick - m_lastPressTick >= 0 && tick - m_lastPressTick < COrvEdt_PDFView::kDoubleClickMs &&
        std::abs(offset.x()) <= distance && std::abs(offset.y()) <= distance) {
        m_lastPressTick = tick;
        m_view.OnLButtonDblClk(flags, point);
        return;
    }
    m_lastPressTick = tick;
    m_lastPressPoint = point;
    CViewPage* page = m_view.HitTestPage(point);
    if (!page)
        return;
    TakeCurrentPage(page);
    ITool* tool = CurrentTool();
    if (ToolIsCapturing()) {
        tool->OnLButtonDown(page, flags, &point);
        return;
    }
    int handled = DispatchToObject(kDispatchLDown, page, flags, &point);
    if (handled >= 0) {
        // Over an annotation: selected items that annotation operations do not edit go.
        DropSelectionItems(true);
    } else {
        handled = 0;
        DropSelectionItems(false);
        if (IDocument* document = m_view.GetDocument()) {
            document->SetUserValue(0);
            document->SetFocusItem(nullptr);
        }
        m_view.Notes().SetActiveEditWindow(nullptr);
    }
    if (!handled && tool)
        tool->OnLButtonDown(page, flags, &point);
}

void CPageViewInput::OnLButtonUp(unsigned flags, QPoint point)
{
    const QPoint moved = point - m_buttonDownPoint;
    CViewPage* page = m_view.HitTestPage(point);
    if (!page)
        return;
    TakeCurrentPage(page);
    IDocument* document = page->GetDocument();
    if (moved.isNull() && document)
        document->SetFocusItem(nullptr);
    ITool* tool = CurrentTool();
    if (ToolIsCapturing()) {
        tool->OnLButtonUp(page, flags, &point);
    } else if (document && document->GetFocusItem()) {
        document->DropSelectedAnnots(page, page->GetSpareValue1(), &m_buttonDownPoint, &point);
    } else {
        const int handled = DispatchToObject(kDispatchLUp, page, flags, &point);
        if (handled <= 0 && tool)
            tool->OnLButtonUp(page, flags, &point);
    }
    OfferPrimarySelection();
    m_buttonDownPoint = QPoint();
    m_lastDragPoint = QPoint();
}

void CPageViewInput::OnLButtonDblClk(unsigned flags, QPoint point)
{
    CViewPage* page = m_view.HitTestPage(point);
    if (!page)
        return;
    TakeCurrentPage(page);
    int handled = 0;
    if (ITool* tool = CurrentTool())
        handled = tool->OnLButtonDblClk(page, flags, &point);
    if (!handled)
        DispatchToObject(kDispatchLDbl, page, flags, &point);
}

void CPageViewInput::OnMouseMove(unsigned flags, QPoint point)
{
    m_view.Layout().UpdatePageBarVisibility(point);
    CViewPage* page = m_view.HitTestPage(point);
    if (!page)
        return;
    ITool* tool = CurrentTool();
    IDocument* document = page->GetDocument();
    if (ToolIsCapturing()) {
        tool->OnMouseMove(page, flags, &point);
        return;
    }
    if (document && document->GetFocusItem() && flags == ViewInput::kLeftButton) {
        if (m_lastDragPoint.isNull())
            m_lastDragPoint = m_buttonDownPoint;
        document->TrackSelectedAnnotsDrag(page, page->GetSpareValue1(), &m_buttonDownPoint, &m_lastDragPoint, &point,
                                          m_firstDragMove ? 1 : 0);
        m_lastDragPoint = point;
        m_firstDragMove = false;
        return;
    }
    QString typeName;
    IPD_Annot* annot = page->HitTestAnnot(point, &typeName);
    if (annot && IsAnnotType(typeName)) {
        m_hoveredPageIndex = m_view.Pages().IndexOfPage(page);
        m_hoveredAnnotHandle = annot->GetHandle();
    } else {
        m_hoveredPageIndex = -1;
        m_hoveredAnnotHandle = 0;
    }
    const int handled = DispatchToObject(kDispatchMove, page, flags, &point);
    if (handled <= 0 && tool)
        tool->OnMouseMove(page, flags, &point);
}

void CPageViewInput::OnRButtonDown(unsigned flags, QPoint point)
{
    CViewPage* page = m_view.HitTestPage(point);
    if (!page)
        return;
    TakeCurrentPage(page);
    m_view.Notes().SetActiveEditWindow(nullptr);
    ITool* tool = CurrentTool();
    if (ToolIsCapturing()) {
        tool->OnRButtonDown(page, flags, &point);
        return;
    }
    const int handled = DispatchToObject(kDispatchRDown, page, flags, &point);
    if (handled <= 0 && tool)
        tool->OnRButtonDown(page, flags, &point);
}

bool CPageViewInput::OnRButtonUp(unsigned flags, QPoint point)
{
    CViewPage* page = m_view.HitTestPage(point);
    // Off the pages the release is dropped: no menu over the grey ground.
    if (!page)
        return true;
    TakeCurrentPage(page);
    ITool* tool = CurrentTool();
    int handled = 0;
    if (ToolIsCapturing()) {
        handled = tool->OnRButtonUp(page, flags, &point);
    } else {
        handled = std::max(DispatchToObject(kDispatchRUp, page, flags, &point), 0);
        if (!handled && tool)
            handled = tool->OnRButtonUp(page, flags, &point);
    }
    return handled != 0;
}

bool CPageViewInput::OnMouseWheel(unsigned flags, int delta, QPoint point, bool ctrl)
{
    int handled = 0;
    CViewPage* page = m_view.HitTestPage(point);
    ITool* tool = CurrentTool();
    if (page) {
        if (ToolIsCapturing()) {
            handled = tool->OnMouseWheel(page, flags, static_cast<short>(delta), &point);
        } else {
            IDocument* document = page->GetDocument();
            IHost* host = m_view.Host();
            for (int i = document ? document->GetSelectionCount() - 1 : -1; i >= 0 && host; --i) {
                IDocItem* item = document->GetSelection(i);
                if (!item || item->GetTypeName().compare(QLatin1String("Annot"), Qt::CaseInsensitive) != 0)
                    continue;
                auto* annot = static_cast<IPD_Annot*>(item->GetObject());
                if (IAnnotHandler* handler = annot ? host->GetAnnotHandlerByType(annot->GetSubtype()) : nullptr)
                    handler->OnMouseWheel(page, annot, flags, static_cast<short>(delta), &point);
            }
            handled = std::max(DispatchToObject(kDispatchWheel, page, flags, &point, delta), 0);
            if (!handled && tool)
                handled = tool->OnMouseWheel(page, flags, static_cast<short>(delta), &point);
        }
    }
    const int currentIndex = m_view.Layout().GetCurrentPageIndex();
    IPage* current = currentIndex >= 0 ? m_view.Pages().GetPage(currentIndex) : nullptr;
    if (!handled && ctrl && current && m_view.GetViewer()) {
        ZoomAroundPoint(delta, point);
        return true;
    }
    if (!handled)
        m_view.Layout().ScrollByWheel(delta);
    return handled != 0;
}

void CPageViewInput::ZoomAroundPoint(int delta, QPoint point)
{
    CPageViewLayout& layout = m_view.Layout();
    IPage* current = m_view.Pages().GetPage(layout.GetCurrentPageIndex());
    PointF anchor;
    current->DeviceToPagePoint(point, &anchor);
    const double before = m_view.GetViewer()->GetZoom();
    const bool canMove = delta > 0 ? CZoomLadder::MaxLevel() > before : before > CZoomLadder::MinLevel();
    if (delta > 0)
        m_view.ZoomIn(0);
    else
        m_view.ZoomOut(1);
    if (canMove) {
        QPoint moved;
        current->PageToDevicePoint(anchor, &moved);
        layout.DragScroll(point.x(), point.y(), moved.x(), moved.y());
    }
}

// ---------------------------------------------------------------- keys

void CPageViewInput::OnKeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    const unsigned flags = ViewInput::FlagsOf(Qt::NoButton, modifiers);
    ITool* tool = CurrentTool();
    IDocument* document = m_view.GetDocument();
    const int currentIndex = m_view.Layout().GetCurrentPageIndex();
    int handled = 0;
    if (ToolIsCapturing())
        handled = tool->OnKeyDown(static_cast<unsigned>(key), flags);
    else if (document)
        handled = document->OnKeyDown(currentIndex >= 0 ? m_view.Pages().GetPage(currentIndex) : nullptr,
                                      static_cast<unsigned>(key), autoRepeat ? 1 : 0, flags);
    if (!handled && tool)
        handled = tool->OnKeyDown(static_cast<unsigned>(key), flags);
    if (handled || ScrollByKey(key) || PageBySpace(key, modifiers))
        return;
    ToggleFullScreen(key);
}

void CPageViewInput::ToggleFullScreen(int key)
{
    // Full screen belongs to the main window, which also hides its chrome; a view that stands
    // alone fills the screen with its own window.
    if (IDocumentFrameHost* host = m_view.Commands().FrameHost()) {
        if (key == Qt::Key_F11 && !host->IsFullScreen())
            host->EnterFullScreen();
        else if (key == Qt::Key_Escape && host->IsFullScreen())
            host->ExitFullScreen();
        return;
    }
    QWidget* frame = m_view.window();
    if (key == Qt::Key_F11 && !frame->isFullScreen())
        frame->showFullScreen();
    else if (key == Qt::Key_Escape && frame->isFullScreen())
        frame->showNormal();
}

bool CPageViewInput::PageBySpace(int key, Qt::KeyboardModifiers modifiers)
{
    // Space pages as a reader expects, down and with Shift up, while the tool only reads; a
    // tool that types takes its spaces itself.
    ITool* tool = CurrentTool();
    if (key != Qt::Key_Space || (modifiers & ~Qt::ShiftModifier) || !tool ||
        !(std::strcmp(tool->GetName(), "Hand") == 0 || std::strcmp(tool->GetName(), "SelectText") == 0))
        return false;
    return ScrollByKey((modifiers & Qt::ShiftModifier) ? Qt::Key_PageUp : Qt::Key_PageDown);
}

bool CPageViewInput::ScrollByKey(int key)
{
    QScrollBar* vertical = m_view.verticalScrollBar();
    QScrollBar* horizontal = m_view.horizontalScrollBar();
    QScrollBar* bar = vertical;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key) {
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
    case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_Left:
        bar = horizontal;
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Right:
        bar = horizontal;
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    default: return false;
    }
    // The bars scroll the viewer through their value signal, as a click on them would.
    if (bar->isEnabled() && bar->maximum() > bar->minimum())
        bar->triggerAction(action);
    return true;
}

void CPageViewInput::OfferPrimarySelection()
{
    QClipboard* clipboard = QApplication::clipboard();
    IDocument* document = m_view.GetDocument();
    if (!clipboard->supportsSelection() || m_view.Layout().GetCurrentPageIndex() < 0 || !document)
        return;
    IPD_Document* engine = document->GetEngineDocument();
    // A document that forbids copying gives nothing to other programs either.
    if (!engine || !(engine->GetPermissions() & 0x10))
        return;
    const QString text = m_view.Pages().SelectedTextOfPages();
    if (!text.isEmpty())
        clipboard->setText(text, QClipboard::Selection);
}
