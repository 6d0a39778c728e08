#pragma once
// "Hand": the default tool. Dragging on a page scrolls the page view; over text it behaves as the
// text-selection tool, handing presses, drags, double-clicks, right-clicks and the selection
// commands to the "SelectText" tool, which it keeps as its sub-tool while the user works with
// text. Annotations under the pointer go first to the "Base" object handler.
#include <QPoint>
#include <Qt>

#include "contracts/PluginInterfaces.h"

class CHandTool : public ITool {
public:
    // How near a character the pointer must be, in page units, to count as over text.
    static constexpr float kTextTolerance = 10.0f;

    void SetHost(IHost* host) override { m_host = host; }
    // Forgets the sub-tool; the "SelectText" module owns it.
    void Terminate() override { m_subTool = nullptr; }
    const char* GetName() override { return "Hand"; }
    int Activate(int flag) override;
    void Deactivate(ITool* /*next*/) override {}

    int OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnRButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnRButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseWheel(IPage* page, unsigned keyFlags, short delta, QPoint* point) override;
    int DrawOverlay(IPage* /*page*/, QPainter* /*painter*/) override { return 0; }

    int IsCapturing() override;
    IObjectHandler* GetObjectHandler() override;
    int Copy(IPage* page) override;
    int ExecSelectionCommand(IPage* page, unsigned commandId) override;
    void DismissPopups(int value) override;

    // Whether a character of the page lies within 10 page units of the view point.
    static bool IsOverText(IPage* page, const QPoint& point);

    ITool* SubTool() const { return m_subTool; }
    int IsDragging() const { return m_dragging; }
    // The cursor the tool last set.
    Qt::CursorShape CurrentCursor() const { return m_cursor; }

private:
    // Sets the cursor on the page's view window (or the last one seen when page is null).
    void SetCursor(IPage* page, Qt::CursorShape shape);
    void EndDrag(IPage* page);

    IHost* m_host = nullptr;
    QPoint m_pressPoint;
    QPoint m_lastDragPoint;
    int m_dragging = 0;
    ITool* m_subTool = nullptr;
    Qt::CursorShape m_cursor = Qt::OpenHandCursor;
};
