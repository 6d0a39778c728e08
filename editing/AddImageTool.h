#pragma once
// The "AddImage" tool: asks for a picture file when made current (after the permission check),
// shows a preview of at most 100 × 100 pixels under the pointer, and places the picture where the
// user clicks — its upper-left corner at the click, at most 200 × 200 page units — as an undoable
// step; the new image is selected and "EditPara" takes over.
#include <QImage>
#include <QPoint>
#include <QString>

#include "contracts/PluginInterfaces.h"

class CAddImageTool : public ITool {
public:
    // The preview's largest side, in pixels.
    static constexpr int kPreviewSide = 100;

    void SetHost(IHost* host) override { m_host = host; }
    void Terminate() override { Drop(); }
    const char* GetName() override { return "AddImage"; }
    int Activate(int flag) override;
    void Deactivate(ITool* next) override;
    int OnLButtonDown(IPage* page, unsigned flags, QPoint* point) override;
    int OnLButtonUp(IPage*, unsigned, QPoint*) override { return 1; }
    int OnLButtonDblClk(IPage*, unsigned, QPoint*) override { return 0; }
    int OnMouseMove(IPage* page, unsigned flags, QPoint* point) override;
    int OnRButtonDown(IPage*, unsigned, QPoint*) override { return 0; }
    int OnRButtonUp(IPage*, unsigned, QPoint*) override { return 0; }
    int OnMouseWheel(IPage*, unsigned, short, QPoint*) override { return 0; }
    int DrawOverlay(IPage* page, QPainter* painter) override;

    const QImage& Preview() const { return m_preview; }
    // Takes a picture file as if chosen in the dialog; true when a preview could be made.
    bool LoadImage(const QString& path);

private:
    void Drop();

    IHost* m_host = nullptr;
    QImage m_preview;
    QString m_path;
    QPoint m_position;
};
