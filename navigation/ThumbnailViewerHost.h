#pragma once
// The window side of the thumbnail strip's engine viewer: pages come from the page wrappers of
// the document (shared with the page view), the ground is the panel's colour, every shown page
// gets a thin black frame, and the timers and repaints are the pane's.
#include <QElapsedTimer>
#include <QImage>

#include "engine/IPD_ViewerHost.h"

class COrvEdt_NavPageThumbnView;

class CThumbnailViewerHost : public IPD_ViewerHost {
public:
    explicit CThumbnailViewerHost(COrvEdt_NavPageThumbnView* pane);
    virtual ~CThumbnailViewerHost() = default;

    IPD_Document* GetDocument() override;
    IPD_Page* GetPage(int index) override;
    uint32_t GetTickCount() override;
    void FillBackground(IPD_DIBitmap* backBuffer) override;
    void DrawPageDecoration(IPD_DIBitmap* backBuffer, int pageIndex) override;
    // The strip is painted into its window: the viewer keeps no back buffer for it.
    int PaintsIntoWindow() override { return 1; }
    void OnPageVisibilityChanged(int pageIndex, int visible) override;
    void StartTimer() override;
    void StopTimer() override;
    void Invalidate(int unused) override;
    void InvalidateNow(int unused) override;

private:
    static QImage WrapBitmap(IPD_DIBitmap* bitmap);

    COrvEdt_NavPageThumbnView* m_pane;
    QElapsedTimer m_clock;
};
