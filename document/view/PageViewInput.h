#pragma once
// CPageViewInput: pointer, wheel and key routing of the page view to the current tool, the
// object handlers and the document.
//
// A pointer event counts only over a page the viewer shows. A capturing tool gets it alone;
// otherwise the object under the pointer goes to the object handler first and the tool only
// when nothing took the event.
#include <QElapsedTimer>
#include <QPoint>
#include <Qt>

class COrvEdt_PDFView;
class CViewPage;
class ITool;
class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

class CPageViewInput {
public:
    explicit CPageViewInput(COrvEdt_PDFView& view);

    // The host's current tool, null without a host.
    ITool* CurrentTool();
    bool ToolIsCapturing();

    // ---- the viewport's and the view's events; true when the event was taken
    bool OnViewportEvent(QEvent* event);
    void KeyPress(QKeyEvent* event);
    void KeyRelease(QKeyEvent* event);
    // Text composed by an input method (Chinese, Japanese, Korean) reaches the tool as characters.
    void InputMethod(QInputMethodEvent* event);

    // ---- the pointer handlers, in the order the dispatch rules give them
    void OnLButtonDown(unsigned flags, QPoint point);
    void OnLButtonUp(unsigned flags, QPoint point);
    void OnLButtonDblClk(unsigned flags, QPoint point);
    void OnMouseMove(unsigned flags, QPoint point);
    void OnRButtonDown(unsigned flags, QPoint point);
    bool OnRButtonUp(unsigned flags, QPoint point);
    bool OnMouseWheel(unsigned flags, int delta, QPoint point, bool ctrl);
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

private:
    void MousePress(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void Wheel(QWheelEvent* event);
    int DispatchToObject(int kind, CViewPage* page, unsigned flags, QPoint* point, int delta = 0);
    void DropSelectionItems(bool keepAnnotItems);
    // The wheel with Ctrl zooms around the pointer: the page point under it stays under it.
    void ZoomAroundPoint(int delta, QPoint point);
    // The keys the scroll bars answer (page, end and line steps); false for any other key.
    bool ScrollByKey(int key);
    // Space and Shift+Space page down and up while a reading tool is current.
    bool PageBySpace(int key, Qt::KeyboardModifiers modifiers);
    // F11 and Escape: full screen on and off.
    void ToggleFullScreen(int key);
    // A text selection also becomes the window system's primary selection.
    void OfferPrimarySelection();
    // Makes the page under the pointer the current page.
    void TakeCurrentPage(CViewPage* page);

    COrvEdt_PDFView& m_view;
    QPoint m_buttonDownPoint;
    QPoint m_lastDragPoint;
    bool m_firstDragMove = true;
    // The annotation under the pointer, by its page and handle (a pointer would outlive an
    // annotation that undo or delete takes away); 0 for none.
    int m_hoveredPageIndex = -1;
    int m_hoveredAnnotHandle = 0;
    // Time of the last left press in ms, -1 for none, and its place; the time of the event
    // being handled.
    qint64 m_lastPressTick = -1;
    QPoint m_lastPressPoint;
    qint64 m_lastEventTime = 0;
    QElapsedTimer m_clock;
};
