#pragma once
// CPageViewerHost: the page view's side of the engine viewer. The viewer asks it for the
// document and its pages, has it paint the grey ground around the pages in view and their
// borders (CPageViewCanvas), tells it which pages came into view, and has it run the render
// timers and repaint the view.
#include "engine/IPD_ViewerHost.h"

#include <QElapsedTimer>
#include <QImage>

class COrvEdt_PDFView;

class CPageViewerHost : public IPD_ViewerHost {
public:
    // The ground around and between the pages.
    static constexpr uint32_t kGroundColour = 0xE6E6E6;
    // Page border: RGB(206, 214, 225) at alpha 100.
    static constexpr uint32_t kBorderColour = 0x64CED6E1;

    explicit CPageViewerHost(COrvEdt_PDFView* view);
    ~CPageViewerHost() = default;

    IPD_Document* GetDocument() override;
    IPD_Page* GetPage(int index) override;
    uint32_t GetTickCount() override;
    void FillBackground(IPD_DIBitmap* backBuffer) override;
    void DrawPageDecoration(IPD_DIBitmap* backBuffer, int pageIndex) override;
    // The view is painted into the window: the viewer keeps no back buffer for it.
    int PaintsIntoWindow() override { return 1; }
    void OnPageVisibilityChanged(int pageIndex, int visible) override;
    void OnDocumentEndedEarly() override;
    void StartTimer() override;
    void StopTimer() override;
    void Invalidate(int unused) override;
    void InvalidateNow(int unused) override;
    void OnPiecesReady() override;

private:
    static QImage WrapBitmap(IPD_DIBitmap* bitmap);

    COrvEdt_PDFView* m_view;
    QElapsedTimer m_clock;
};
