#pragma once
// "Hand": the default tool. Dragging scrolls the page view; over text it hands the work to its
// "SelectText" sub-tool; annotations under the pointer go first to the "Base" object handler.
#include "app/PluginInterfaces.h"

class CHandTool : public ITool {
public:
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

    // The text-selection tool that takes over presses and drags over text.
    void SetSubTool(ITool* tool) { m_subTool = tool; }
    ITool* SubTool() const { return m_subTool; }

private:
    IHost* m_host = nullptr;
    QPoint m_pressPoint;
    QPoint m_lastDragPoint;
    int m_dragging = 0;
    ITool* m_subTool = nullptr;
};
