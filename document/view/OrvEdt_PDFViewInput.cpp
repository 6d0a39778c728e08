// COrvEdt_PDFView: pointer, wheel and key routing, the context menu.
//
// A pointer event counts only over a page the viewer shows. A capturing tool gets it alone;
// otherwise the object under the pointer goes to the object handler first and the tool only
// when nothing took the event.
#include "contracts/CommandIds.h"
#include "contracts/INavigationPanel.h"
#include "document/view/OrvEdt_PDFView.h"

#include "app/Host.h"
#include "services/LangService.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "document/model/IDocumentFrameHost.h"
#include "document/view/ViewDocItem.h"
#include "document/view/ViewInputFlags.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Viewer.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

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

// Menu items whose command ids are their text ids as well.
QString MenuText(unsigned id)
{
    return LoadLangString("OrvendPDF", id);
}

}  // namespace

// ---------------------------------------------------------------- Qt events

void COrvEdt_PDFView::mousePressEvent(QMouseEvent* event)
{
    const unsigned flags = ViewInput::FlagsOf(event->buttons(), event->modifiers());
    // A press on the page takes the edit commands back from the note that had them (a note
    // opened by this press takes them again).
    m_activePopup = nullptr;
    if (event->button() == Qt::LeftButton) {
        // Real events carry their time; events made by other code may not.
        m_lastEventTime = event->timestamp() ? static_cast<qint64>(event->timestamp()) : m_clock.elapsed();
        OnLButtonDown(flags, ViewPointOf(event));
    } else if (event->button() == Qt::RightButton) {
        OnRButtonDown(flags, ViewPointOf(event));
    }
    event->accept();
}

void COrvEdt_PDFView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The view keeps its own 500 ms rule: the system's double click is one more press.
    mousePressEvent(event);
}

void COrvEdt_PDFView::mouseReleaseEvent(QMouseEvent* event)
{
    const unsigned flags = ViewInput::FlagsOf(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(flags, ViewPointOf(event));
    else if (event->button() == Qt::RightButton && !OnRButtonUp(flags, ViewPointOf(event)))
        ShowContextMenu(ViewPointOf(event));
    event->accept();
}

void COrvEdt_PDFView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(ViewInput::FlagsOf(event->buttons(), event->modifiers()), ViewPointOf(event));
    event->accept();
}

void COrvEdt_PDFView::wheelEvent(QWheelEvent* event)
{
    // The position is taken from the global point, so that a wheel event forwarded by another
    // window (the navigation pane) still hits the page under the pointer in view pixels.
    const QPoint point = viewport()->mapFromGlobal(event->globalPosition()).toPoint();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const unsigned flags = ViewInput::FlagsOf(event->buttons(), event->modifiers());
    OnMouseWheel(flags, event->angleDelta().y(), point, ctrl);
    event->accept();
}

void COrvEdt_PDFView::keyPressEvent(QKeyEvent* event)
{
    OnKeyDown(event->key(), event->modifiers(), event->isAutoRepeat());
    // The typed character follows its key press, as the press gives it: taken at the release it
    // lost a Shift let go first ("X" came out "x"), came once for a held key, and came in the
    // order the keys were let go rather than pressed.
    if (!event->text().isEmpty())
        if (ITool* tool = CurrentTool())
            tool->OnChar(event->text().at(0).unicode(), ViewInput::FlagsOf(Qt::NoButton, event->modifiers()));
    event->accept();
}

void COrvEdt_PDFView::keyReleaseEvent(QKeyEvent* event)
{
    const unsigned flags = ViewInput::FlagsOf(Qt::NoButton, event->modifiers());
    const unsigned key = static_cast<unsigned>(event->key());
    ITool* tool = CurrentTool();
    int handled = 0;
    if (ToolIsCapturing())
        handled = tool->OnKeyUp(key, flags);
    else if (m_document)
        handled = m_document->OnKeyUp(GetPage(m_currentPage), key, event->isAutoRepeat() ? 1 : 0, flags);
    if (!handled && tool)
        tool->OnKeyUp(key, flags);
    event->accept();
}

void COrvEdt_PDFView::inputMethodEvent(QInputMethodEvent* event)
{
    if (ITool* tool = CurrentTool())
        for (QChar character : event->commitString())
            tool->OnChar(character.unicode(), 0);
    event->accept();
}

void COrvEdt_PDFView::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click has its own menu (over pages, when nothing took the release); this is the
    // keyboard's context-menu key: cut, copy and paste.
    if (event->reason() == QContextMenuEvent::Mouse) {
        event->accept();
        return;
    }
    QMenu menu(this);
    for (unsigned id : {cmd::kEditCut, cmd::kEditCopy, cmd::kEditPaste})
        menu.addAction(MenuText(id))->setData(id);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen)
        ExecuteCommand(chosen->data().toUInt());
    event->accept();
}

// ---------------------------------------------------------------- object dispatch

int COrvEdt_PDFView::DispatchToObject(int kind, CViewPage* page, unsigned flags, QPoint* point, int delta)
{
    CHost* host = Host();
    if (!host || !page)
        return 0;
    QString typeName;
    IPD_Annot* annot = page->HitTestAnnot(*point, &typeName);
    if (!annot)
        return -1;
    CViewDocItem item(annot, page, typeName);
    switch (kind) {
    case 0: return host->DispatchLButtonDown(page, &item, flags, point);
    case 1: return host->DispatchLButtonUp(page, &item, flags, point);
    case 2: return host->DispatchLButtonDblClk(page, &item, flags, point);
    case 3: return host->DispatchMouseMove(page, &item, flags, point);
    case 4: return host->DispatchRButtonDown(page, &item, flags, point);
    case 5: return host->DispatchRButtonUp(page, &item, flags, point);
    default: return host->DispatchMouseWheel(page, &item, flags, static_cast<short>(delta), point);
    }
}

void COrvEdt_PDFView::DropSelectionItems(bool keepAnnotItems)
{
    if (!m_document)
        return;
    bool removed = false;
    for (int i = m_document->GetSelectionCount() - 1; i >= 0; --i) {
        IDocItem* item = m_document->GetSelection(i);
        if (!item)
            continue;
        const QString handler = item->GetHandlerName();
        const bool annotItem =
            keepAnnotItems ? handler.contains(QLatin1String("Annot_")) : handler.startsWith(QLatin1String("Annot_"));
        if (annotItem == keepAnnotItems)
            continue;
        m_document->RemoveSelection(item);
        removed = true;
    }
    if (removed)
        Invalidate();
}

// ---------------------------------------------------------------- pointer handlers

void COrvEdt_PDFView::OnLButtonDown(unsigned flags, QPoint point)
{
    ClearSearchHighlights();
    m_buttonDownPoint = point;
    // Every new press may start a drag of the selected annotations: its first move is first.
    m_firstDragMove = true;
    const qint64 tick = m_lastEventTime;
    if (m_lastPressTick >= 0 && tick - m_lastPressTick >= 0 && tick - m_lastPressTick < kDoubleClickMs) {
        m_lastPressTick = tick;
        OnLButtonDblClk(flags, point);
        return;
    }
    m_lastPressTick = tick;
    CViewPage* page = HitTestPage(point);
    if (!page)
        return;
    m_currentPage = IndexOfPage(page);
    ITool* tool = CurrentTool();
    if (ToolIsCapturing()) {
        tool->OnLButtonDown(page, flags, &point);
        return;
    }
    int handled = DispatchToObject(0, page, flags, &point);
    if (handled >= 0) {
        // Over an annotation: selected items that annotation operations do not edit go.
        DropSelectionItems(true);
    } else {
        handled = 0;
        DropSelectionItems(false);
        if (m_document) {
            m_document->SetUserValue(0);
            m_document->SetFocusItem(nullptr);
        }
        m_activePopup = nullptr;
    }
    if (!handled && tool)
        tool->OnLButtonDown(page, flags, &point);
}

void COrvEdt_PDFView::OnLButtonUp(unsigned flags, QPoint point)
{
    const QPoint moved = point - m_buttonDownPoint;
    CViewPage* page = HitTestPage(point);
    if (!page)
        return;
    m_currentPage = IndexOfPage(page);
    IDocument* document = page->GetDocument();
    if (moved.isNull() && document)
        document->SetFocusItem(nullptr);
    ITool* tool = CurrentTool();
    if (ToolIsCapturing()) {
        tool->OnLButtonUp(page, flags, &point);
    } else if (document && document->GetFocusItem()) {
        document->DropSelectedAnnots(page, page->GetSpareValue1(), &m_buttonDownPoint, &point);
    } else {
        const int handled = DispatchToObject(1, page, flags, &point);
        if (handled <= 0 && tool)
            tool->OnLButtonUp(page, flags, &point);
    }
    OfferPrimarySelection();
    m_buttonDownPoint = QPoint();
    m_lastDragPoint = QPoint();
}

void COrvEdt_PDFView::OnLButtonDblClk(unsigned flags, QPoint point)
{
    CViewPage* page = HitTestPage(point);
    if (!page)
        return;
    m_currentPage = IndexOfPage(page);
    int handled = 0;
    if (ITool* tool = CurrentTool())
        handled = tool->OnLButtonDblClk(page, flags, &point);
    if (!handled)
        DispatchToObject(2, page, flags, &point);
}

void COrvEdt_PDFView::OnMouseMove(unsigned flags, QPoint point)
{
    UpdatePageBarVisibility(point);
    CViewPage* page = HitTestPage(point);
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
        m_hoveredPageIndex = IndexOfPage(page);
        m_hoveredAnnotHandle = annot->GetHandle();
    } else {
        m_hoveredPageIndex = -1;
        m_hoveredAnnotHandle = 0;
    }
    const int handled = DispatchToObject(3, page, flags, &point);
    if (handled <= 0 && tool)
        tool->OnMouseMove(page, flags, &point);
}

void COrvEdt_PDFView::OnRButtonDown(unsigned flags, QPoint point)
{
    CViewPage* page = HitTestPage(point);
    if (!page)
        return;
    m_currentPage = IndexOfPage(page);
    m_activePopup = nullptr;
    ITool* tool = CurrentTool();
    if (ToolIsCapturing()) {
        tool->OnRButtonDown(page, flags, &point);
        return;
    }
    const int handled = DispatchToObject(4, page, flags, &point);
    if (handled <= 0 && tool)
        tool->OnRButtonDown(page, flags, &point);
}

bool COrvEdt_PDFView::OnRButtonUp(unsigned flags, QPoint point)
{
    CViewPage* page = HitTestPage(point);
    // Off the pages the release is dropped: no menu over the grey ground.
    if (!page)
        return true;
    m_currentPage = IndexOfPage(page);
    ITool* tool = CurrentTool();
    int handled = 0;
    if (ToolIsCapturing()) {
        handled = tool->OnRButtonUp(page, flags, &point);
    } else {
        handled = std::max(DispatchToObject(5, page, flags, &point), 0);
        if (!handled && tool)
            handled = tool->OnRButtonUp(page, flags, &point);
    }
    return handled != 0;
}

bool COrvEdt_PDFView::OnMouseWheel(unsigned flags, int delta, QPoint point, bool ctrl)
{
    int handled = 0;
    CViewPage* page = HitTestPage(point);
    ITool* tool = CurrentTool();
    if (page) {
        if (ToolIsCapturing()) {
            handled = tool->OnMouseWheel(page, flags, static_cast<short>(delta), &point);
        } else {
            IDocument* document = page->GetDocument();
            CHost* host = Host();
            for (int i = document ? document->GetSelectionCount() - 1 : -1; i >= 0 && host; --i) {
                IDocItem* item = document->GetSelection(i);
                if (!item || item->GetTypeName().compare(QLatin1String("Annot"), Qt::CaseInsensitive) != 0)
                    continue;
                auto* annot = static_cast<IPD_Annot*>(item->GetObject());
                if (IAnnotHandler* handler = annot ? host->GetAnnotHandlerByType(annot->GetSubtype()) : nullptr)
                    handler->OnMouseWheel(page, annot, flags, static_cast<short>(delta), &point);
            }
            handled = std::max(DispatchToObject(6, page, flags, &point, delta), 0);
            if (!handled && tool)
                handled = tool->OnMouseWheel(page, flags, static_cast<short>(delta), &point);
        }
    }
    IPage* current = m_currentPage >= 0 ? GetPage(m_currentPage) : nullptr;
    if (!handled && ctrl && current && m_viewer) {
        // Zoom around the pointer: the page point under it is brought back under it.
        PointF anchor;
        current->DeviceToPagePoint(point, &anchor);
        const double before = m_viewer->GetZoom();
        const bool canMove = delta > 0 ? CZoomLadder::MaxLevel() > before : before > CZoomLadder::MinLevel();
        if (delta > 0)
            ZoomIn(0);
        else
            ZoomOut(1);
        if (canMove) {
            QPoint moved;
            current->PageToDevicePoint(anchor, &moved);
            DragScroll(point.x(), point.y(), moved.x(), moved.y());
        }
        return true;
    }
    if (!handled && m_viewer) {
        const int before = m_viewer->GetScrollY();
        m_viewer->ScrollBy(0, -delta, 0);
        if (m_viewer->GetScrollY() != before)
            m_renderPending = true;
        QScrollBar* bar = verticalScrollBar();
        const bool blocked = bar->blockSignals(true);
        bar->setValue(m_viewer->GetScrollY());
        bar->blockSignals(blocked);
        AfterScroll(true, true);
    }
    return handled != 0;
}

void COrvEdt_PDFView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    const unsigned flags = ViewInput::FlagsOf(Qt::NoButton, modifiers);
    ITool* tool = CurrentTool();
    int handled = 0;
    if (ToolIsCapturing())
        handled = tool->OnKeyDown(static_cast<unsigned>(key), flags);
    else if (m_document)
        handled = m_document->OnKeyDown(m_currentPage >= 0 ? GetPage(m_currentPage) : nullptr,
                                        static_cast<unsigned>(key), autoRepeat ? 1 : 0, flags);
    if (!handled && tool)
        handled = tool->OnKeyDown(static_cast<unsigned>(key), flags);
    if (handled || ScrollByKey(key) || PageBySpace(key, modifiers))
        return;
    // Full screen belongs to the main window, which also hides its chrome; a view that stands
    // alone fills the screen with its own window.
    if (IDocumentFrameHost* host = FrameHost()) {
        if (key == Qt::Key_F11 && !host->IsFullScreen())
            host->EnterFullScreen();
        else if (key == Qt::Key_Escape && host->IsFullScreen())
            host->ExitFullScreen();
        return;
    }
    QWidget* frame = window();
    if (key == Qt::Key_F11 && !frame->isFullScreen())
        frame->showFullScreen();
    else if (key == Qt::Key_Escape && frame->isFullScreen())
        frame->showNormal();
}

bool COrvEdt_PDFView::PageBySpace(int key, Qt::KeyboardModifiers modifiers)
{
    // Space pages as a reader expects, down and with Shift up, while the tool only reads; a
    // tool that types takes its spaces itself.
    ITool* tool = CurrentTool();
    if (key != Qt::Key_Space || (modifiers & ~Qt::ShiftModifier) || !tool ||
        !(std::strcmp(tool->GetName(), "Hand") == 0 || std::strcmp(tool->GetName(), "SelectText") == 0))
        return false;
    return ScrollByKey((modifiers & Qt::ShiftModifier) ? Qt::Key_PageUp : Qt::Key_PageDown);
}

bool COrvEdt_PDFView::ScrollByKey(int key)
{
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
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

void COrvEdt_PDFView::OfferPrimarySelection()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection() || m_currentPage < 0 || !m_document)
        return;
    IPD_Document* engine = m_document->GetEngineDocument();
    // A document that forbids copying gives nothing to other programs either.
    if (!engine || !(engine->GetPermissions() & 0x10))
        return;
    const QString text = SelectedTextOfPages();
    if (!text.isEmpty())
        clipboard->setText(text, QClipboard::Selection);
}

// ---------------------------------------------------------------- context menu

namespace {

// The annotation tools by their tool-pane commands, as the comment tools of the tool pane offer
// them; the page view's menu offers them too.
const struct {
    unsigned command;
} kAnnotationTools[] = {
    {cmd::kToolHighlight}, {cmd::kToolUnderline}, {cmd::kToolSquiggly}, {cmd::kToolStrikeOut}, {cmd::kToolCaret},
    {cmd::kToolNote},      {cmd::kToolRectangle}, {cmd::kToolEllipse},  {cmd::kToolLine},      {cmd::kToolPolygon},
    {cmd::kToolPolyline},  {cmd::kToolInk},       {cmd::kToolEraser},   {cmd::kToolLink},
};

}  // namespace

bool COrvEdt_PDFView::IsAnnotationToolCommand(unsigned commandId)
{
    for (const auto& tool : kAnnotationTools)
        if (tool.command == commandId)
            return true;
    return false;
}

void COrvEdt_PDFView::AddAnnotationToolMenu(QMenu* menu)
{
    menu->addSeparator();
    QMenu* tools = menu->addMenu(MenuText(cmd::kTabComment));
    int annotate = 0;
    if (m_document) {
        int modify = 0, assemble = 0, fill = 0, copy = 0, extract = 0, edit = 0;
        m_document->GetPermissions(&modify, &assemble, &annotate, &fill, &copy, &extract, &edit);
    }
    // A document that forbids annotating offers none of the tools.
    tools->setEnabled(annotate != 0);
    ITool* current = CurrentTool();
    for (const auto& tool : kAnnotationTools) {
        QAction* action = tools->addAction(MenuText(tool.command));
        action->setData(tool.command);
        action->setCheckable(true);
        action->setChecked(current && ToolOfCommand(tool.command) &&
                           std::strcmp(current->GetName(), ToolOfCommand(tool.command)) == 0);
    }
}

// The print item is there when a subsystem answers the print command.
void COrvEdt_PDFView::AddPrintMenuItem(QMenu* menu)
{
    CHost* host = Host();
    bool enabled = false;
    bool checked = false;
    if (!host || !host->RouteCommandState(m_document, cmd::kFilePrint, &enabled, &checked))
        return;
    menu->addSeparator();
    constexpr unsigned kPrintText = 33028;  // "Print", the tool pane button's text
    QAction* print = menu->addAction(MenuText(kPrintText) + QStringLiteral("\tCtrl+P"));
    print->setData(cmd::kFilePrint);
    print->setEnabled(enabled);
}

void COrvEdt_PDFView::ShowContextMenu(const QPoint& point)
{
    QMenu menu(this);
    menu.addAction(MenuText(cmd::kMenuZoomIn))->setData(cmd::kMenuZoomIn);
    menu.addAction(MenuText(cmd::kMenuZoomOut))->setData(cmd::kMenuZoomOut);
    menu.addSeparator();
    menu.addAction(MenuText(cmd::kMenuRotateClockwise))->setData(cmd::kMenuRotateClockwise);
    menu.addSeparator();
    QAction* next = menu.addAction(MenuText(cmd::kMenuNextView));
    next->setData(cmd::kMenuNextView);
    QAction* previous = menu.addAction(MenuText(cmd::kMenuPreviousView));
    previous->setData(cmd::kMenuPreviousView);
    if (m_viewer) {
        next->setEnabled(m_viewer->CanGoNext() != 0);
        previous->setEnabled(m_viewer->CanGoPrevious() != 0);
    }
    // The content-editing tools, reachable here as well as from the tool pane's Edit tab.
    menu.addSeparator();
    for (unsigned id : {cmd::kToolEditPara, cmd::kAddText, cmd::kToolAddImage})
        menu.addAction(MenuText(id))->setData(id);
    INavigationPanel* panel = NavigationPanel();
    if (panel) {
        menu.addSeparator();
        QAction* toggle = menu.addAction(MenuText(cmd::kToggleNavigationPanel) + QStringLiteral("\tF4"));
        toggle->setData(cmd::kToggleNavigationPanel);
        toggle->setCheckable(true);
        toggle->setChecked(panel->IsExpanded() != 0);
    }
    AddAnnotationToolMenu(&menu);
    AddPrintMenuItem(&menu);
    // The document properties, answered by the handler the security subsystem registers.
    menu.addSeparator();
    menu.addAction(MenuText(32795))->setData(cmd::kPageViewProperties);
    QAction* chosen = menu.exec(viewport()->mapToGlobal(point));
    if (!chosen)
        return;
    if (IsAnnotationToolCommand(chosen->data().toUInt())) {
        ExecuteCommand(chosen->data().toUInt());
        return;
    }
    switch (chosen->data().toUInt()) {
    case cmd::kFilePrint:
        // Printing belongs to a later subsystem, which answers through the host.
        if (CHost* host = Host())
            host->RouteCommand(m_document, cmd::kFilePrint);
        break;
    case cmd::kMenuZoomIn: OnZoomIn(); break;
    case cmd::kMenuZoomOut: OnZoomOut(); break;
    case cmd::kMenuRotateClockwise: RotateClockwise(); break;
    case cmd::kToggleNavigationPanel:
        if (panel)
            panel->SetExpanded(panel->IsExpanded() ? 0 : 1);
        break;
    case cmd::kMenuNextView:
    case cmd::kMenuPreviousView:
        // The viewer's own back and forward; the current page index stays as it is.
        if (m_viewer) {
            chosen->data().toUInt() == cmd::kMenuNextView ? m_viewer->GoNext() : m_viewer->GoPrevious();
            UpdateScrollBars();
            Invalidate();
        }
        break;
    default: {
        // Commands of the subsystems above the page view go to the handlers they registered.
        const unsigned id = chosen->data().toUInt();
        if (!ExecuteCommand(id) && m_host)
            m_host->RouteCommand(m_document, id);
        break;
    }
    }
}
