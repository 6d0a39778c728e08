#pragma once
// Implemented by the program: the window side of an engine viewer (IPD_Viewer). The viewer asks
// it for the document and its pages, lets it paint the ground and the page borders of the back
// buffer, tells it which pages came into or went out of view, and has it run the render timers
// and repaint the window. Every call comes on the thread that drives the viewer (the UI thread),
// from inside a viewer call.
#include <cstdint>

class IPD_DIBitmap;
class IPD_Document;
class IPD_Page;

class IPD_ViewerHost {
public:
    // The document shown; not owned by the viewer. Null shows nothing.
    virtual IPD_Document* GetDocument() = 0;

    // The program's page object for the index (it owns it; the viewer does not keep it past the
    // call it was asked in). Null: the page is drawn blank.
    virtual IPD_Page* GetPage(int index) = 0;

    // A millisecond clock (any origin, counting up). The viewer limits the work of one timer
    // step with it.
    virtual uint32_t GetTickCount() = 0;

    // Paints the ground of the back buffer (what lies around and between the pages).
    virtual void FillBackground(IPD_DIBitmap* backBuffer) = 0;

    // Paints the border of a shown page into the back buffer, after the page itself.
    virtual void DrawPageDecoration(IPD_DIBitmap* backBuffer, int pageIndex) = 0;

    // Non-zero: the host paints the view into its window with IPD_Viewer::PaintView, and the
    // viewer keeps no back buffer for it (a window's pixels the window system holds anyway).
    virtual int PaintsIntoWindow() { return 0; }

    // A page came into view (visible 1) or left it (visible 0).
    virtual void OnPageVisibilityChanged(int pageIndex, int visible) = 0;

    // Reading the pages found that the document ends before the page count it gave (a damaged
    // file, or one cut or rewritten under the open document); the view now shows the pages there
    // are. Once per document.
    virtual void OnDocumentEndedEarly() {}

    // Timer 1: call IPD_Viewer::OnTimerStep as often as the event loop allows until StopTimer.
    // Timer 3: once, about 500 ms later, call IPD_Viewer::FinishDeferredRender (restarted by every
    // StartTimer, so it fires when the view has been still for that long). A host may call it
    // sooner once the viewer stopped timer 1 (everything in view shown) and the view has been
    // still for a moment: a reader paging on then finds the next screen drawn.
    virtual void StartTimer() = 0;
    // Stops timer 1 (timer 3 still fires once).
    virtual void StopTimer() = 0;

    // The back buffer or the layout changed: repaint the window later (argument not used).
    virtual void Invalidate(int unused) = 0;
    // The same, repainting at once.
    virtual void InvalidateNow(int unused) = 0;

    // The one call from another thread: a render worker finished a piece of the view, or the
    // recording thread a page for it to draw. A host
    // whose timer waits between steps posts a step to its UI thread here, so the piece is shown
    // when it is ready and not at the next tick; it must do nothing else (the workers' lock is
    // held). Never called once the viewer is released or given another host.
    virtual void OnPiecesReady() {}

protected:
    ~IPD_ViewerHost() = default;
};
