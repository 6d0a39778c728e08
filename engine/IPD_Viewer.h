#pragma once
// The engine's multi-page viewer: lays the pages of a document out at a zoom, keeps a scroll
// position over the laid-out document, moves to pages and destinations with a back/forward
// history, and renders what is in view in the background: into a back buffer, or straight into
// the host's window when the host paints it there (PaintView).
//
// Coordinates: view pixels are the window's client pixels (origin top left, y down); document
// pixels are the same pixels measured from the top left of the laid-out document, so that
// view = document − scroll position (plus a centring offset when the document is smaller than
// the window). Page space is PDF user space in points (y up).
//
// Rendering: every change of layout or scroll position starts the host's timers. Each
// IPD_Viewer::OnTimerStep takes in the pieces that worker threads have rendered and composes the
// back buffer from them (ground, pages, borders); when everything in view is there, the viewer
// stops timer 1. Pages still being rendered show white until their pixels arrive. The UI thread
// never waits for the workers but at the view's first paint, for at most one step's budget. The
// pieces hold the page with its annotations, drawn as IPD_Annot describes; the host paints only
// its own overlays (selection frames, handles) on top.
#include "engine/EngineTypes.h"

class IPD_DIBitmap;
class IPD_ViewCanvas;
class IPD_ViewerHost;

// Zoom modes of SetZoom / GetZoomMode / GetFitZoom.
enum PD_ZoomMode : int {
    PD_ZOOM_NONE = 0,  // ignored
    PD_ZOOM_CUSTOM = 1,  // the given factor
    PD_ZOOM_ACTUAL_SIZE = 2,  // 1.0
    PD_ZOOM_FIT_PAGE = 3,  // the largest page row wholly in the window, margins included
    PD_ZOOM_FIT_WIDTH = 4,  // the widest page row fills the window's width, margins included
    PD_ZOOM_FIT_HEIGHT = 5,  // the tallest page row fills the window's height, margins included
    PD_ZOOM_FIT_WINDOW = 7,  // the largest page row wholly in the window, edge to edge
};

// GetRenderedBitmap's update for a paint of the whole window.
constexpr int PD_RENDER_WHOLE_WINDOW = 2;

// Page layouts of SetPageLayout / GetPageLayout (the mode; the flag is kept and handed back).
enum PD_PageLayout : int {
    PD_LAYOUT_SINGLE_PAGE = 0,  // one page at a time
    PD_LAYOUT_CONTINUOUS = 1,  // every page in one column
    PD_LAYOUT_FACING = 2,  // one pair of pages (1-2, 3-4, …) at a time
    PD_LAYOUT_CONTINUOUS_FACING = 3,  // pairs of pages side by side, in one column of pairs
};

// Flow of the laid-out pages (GetFlowDirection).
enum PD_FlowDirection : int {
    PD_FLOW_NONE = 0,  // nothing laid out
    PD_FLOW_VERTICAL = 1,  // one page per row: the next page is below
    PD_FLOW_HORIZONTAL = 2,  // several pages per row: the next page is to the right
};

// Kinds of a destination (PDF's destination types).
enum PD_DestinationKind : int {
    PD_DEST_XYZ = 1,  // values: left, top (page space), zoom (≤ 0: keep the zoom)
    PD_DEST_FIT = 2,  // the whole page (zoom mode fit page)
    PD_DEST_FITH = 3,  // value 0: top; the page width fills the window
    PD_DEST_FITV = 4,  // value 0: left; the page height fills the window
    PD_DEST_FITR = 5,  // values: left, bottom, right, top: that rectangle fills the window
    PD_DEST_FITB = 6,  // as PD_DEST_FIT (the page's box stands for its content's)
    PD_DEST_FITBH = 7,  // as PD_DEST_FITH
    PD_DEST_FITBV = 8,  // as PD_DEST_FITV
};

// A place in the document: six 32-bit words, as bookmarks, links and the reading position keep
// it. A value that is not a number (NaN) keeps the current coordinate.
struct PD_Destination {
    int pageIndex = 0;
    int kind = PD_DEST_XYZ;
    float values[4] = {0, 0, 0, 0};
};

// How the viewer lays out, given with SetDeviceOptions.
struct PD_ViewerOptions {
    int layoutMode = PD_LAYOUT_CONTINUOUS;  // the page layout until SetPageLayout
    int layoutFlag = 1;
    int rotation = 0;  // view rotation in quarter turns until SetRotation
    float zoom = 1.0f;  // the zoom (custom mode) until SetZoom
    int pageGap = 8;  // pixels between two pages
    int margin = 18;  // pixels between the pages and the document's edge
};

class IPD_Viewer {
public:
    virtual void Release() = 0;

    // Connects the host (not owned; it must outlive the viewer or be replaced first).
    // thumbnailMode non-zero lays the pages out as a grid of cells, each with room for a page
    // number below its page; 0 is the page view. Reads the document's page sizes (from the page
    // tree, without loading pages).
    virtual void SetHost(IPD_ViewerHost* host, int thumbnailMode) = 0;

    // The window's client size in pixels. A fit zoom mode is recomputed for it.
    virtual void SetClientSize(int width, int height) = 0;

    // Screen resolution (zoom 1.0 shows a point as dpi / 72 pixels) and layout options (null:
    // the defaults above). Values below 1 are taken as 96 dpi.
    virtual void SetDeviceOptions(int dpiX, int dpiY, const PD_ViewerOptions* options) = 0;

    // Sets the zoom mode; the factor is used by PD_ZOOM_CUSTOM only (the fit modes compute
    // theirs, and keep recomputing it when the window or the layout changes). The view point
    // (x, y) stays over the same place of the document; −1, −1 keeps the place at the middle of
    // the window's top edge (so a page shown from its top stays shown from its top).
    // relayout 0 only records the zoom until the next UpdateLayout. Unknown modes are ignored.
    // The factor is kept within 0.01 … 256.
    virtual void SetZoom(int mode, float zoom, int x, int y, int relayout) = 0;
    virtual float GetZoom() = 0;
    virtual int GetZoomMode() = 0;
    // The zoom that SetZoom(mode) would set now; for PD_ZOOM_CUSTOM and unknown modes the current
    // zoom, for PD_ZOOM_ACTUAL_SIZE 1.0.
    virtual float GetFitZoom(int mode) = 0;

    // The page layout (PD_PageLayout; other modes are ignored) and a flag kept with it.
    virtual void SetPageLayout(int mode, int flag) = 0;
    virtual void GetPageLayout(int* mode, int* flag) = 0;

    // View rotation in quarter turns clockwise (taken modulo 4), added to each page's own.
    virtual void SetRotation(int quarterTurns) = 0;
    virtual int GetRotation() = 0;

    // The laid-out document's size in pixels (pages and margins).
    virtual void GetDocumentSize(int* width, int* height) = 0;

    // Scroll position in document pixels, kept within 0 … document size − client size.
    virtual int GetScrollX() = 0;
    virtual int GetScrollY() = 0;
    virtual void SetScrollX(int x) = 0;
    virtual void SetScrollY(int y) = 0;
    // Scrolls by the distances. In the single-page layouts, flag 0 turns to the next or previous
    // page (pair) when the scroll goes past the end of the one shown; flag 1 stays on it.
    virtual void ScrollBy(int dx, int dy, int flag) = 0;

    // The page's rectangle: the area its visible box is drawn on, in view pixels (flag 0) or
    // document pixels (flag 1). Returns 0, or PD_ERROR (rectangle emptied) for a page out of
    // range or not laid out (the single-page layouts lay out only the page or pair shown).
    virtual int GetPageRect(PixelRect* out, int pageIndex, int flag) = 0;
    // The area that belongs to the page for hit tests, in view pixels: the page rectangle in the
    // page view, the page's whole cell (page and number) in thumbnail mode. Returns as above.
    virtual int GetPageBounds(PixelRect* out, int pageIndex) = 0;

    virtual int GetFlowDirection() = 0;

    // Shows the page with its top at the window's top. flag 1 records the place left in the
    // back history (a jump of the user); flag 0 does not. Out-of-range pages are ignored.
    virtual void GoToPage(int pageIndex, int flag) = 0;
    // Shows the page with the point (x, y) at the window's top left: x, y are distances in points
    // from the page's top-left corner as shown. Recorded in the history.
    virtual void GoToPagePosition(int pageIndex, float x, float y) = 0;
    // Shows the destination (see PD_DestinationKind). Recorded in the history. Null, an
    // out-of-range page or an unknown kind is ignored.
    virtual void GoToDestination(const PD_Destination* destination) = 0;

    // Back and forward through the places left by the jumps above.
    virtual int CanGoPrevious() = 0;
    virtual int CanGoNext() = 0;
    virtual void GoPrevious() = 0;
    virtual void GoNext() = 0;

    // Lays out again with the current settings: takes up a changed page count, and renders again
    // the pages whose content changed (a new page object, or new parsed content).
    virtual void UpdateLayout() = 0;
    // The pages changed (inserted, deleted, rotated, resized, edited): reads every page size
    // again and renders everything anew. The scroll position stays, within the new document.
    virtual void RefreshPages() = 0;

    // Annotations of the page changed within rect (page space; for a move, the union of the old
    // and the new rectangle): the page's annotations are recorded again and only the rendered
    // pieces the rectangle touches are drawn again; until they arrive the old pixels stay on
    // show. Call it after every change of an annotation (added, removed, moved, reshaped, a new
    // appearance). Out-of-range pages are ignored; a rectangle that is not finite means the
    // whole page.
    virtual void InvalidatePageRect(int pageIndex, const FloatRect& rect) = 0;

    // Timer 1 of the host: takes in rendered pieces, hands out new work, composes the back buffer
    // and asks the host to repaint; stops the timer when everything in view is rendered.
    virtual void OnTimerStep() = 0;
    // Timer 3 of the host, once the view has been still: renders ahead one window height beyond
    // the window the way the reader last moved (below it at first; the rest of the pages in view
    // and the pages there), so that the next scroll that way finds them ready.
    virtual void FinishDeferredRender() = 0;
    // For the host to call once the view has been still for a while after its read-ahead: lets go
    // of what only drawing more pieces needs and can make again (the pages' recorded content, and
    // the fonts, pictures and glyphs MuPDF keeps for the next page) and gives the freed memory
    // back to the system. The drawn pieces stay: nothing on show or read ahead is drawn again, a
    // page scrolled to later is recorded anew. Non-zero when done; 0 while pieces are still being
    // drawn or recordings awaited (the host asks again later).
    virtual int ReleaseIdleMemory() = 0;

    // The back buffer, the size of the client area, owned by the viewer (valid until the next
    // viewer call); null before anything was composed. update non-zero first composes it anew
    // when the layout changed or pieces arrived since the last composition; pieces taken in so
    // have the next OnTimerStep invalidate the view (the paint may have covered part of it),
    // unless update is PD_RENDER_WHOLE_WINDOW: the caller puts the whole buffer on show.
    virtual IPD_DIBitmap* GetRenderedBitmap(int update) = 0;

    // For a host that paints into its window (IPD_ViewerHost::PaintsIntoWindow): paints the view
    // onto the canvas as GetRenderedBitmap would compose it (update as there), with no back
    // buffer: the pieces go from the viewer's memory straight into the window. PD_ERROR for any
    // other host, or before the client area has a size.
    virtual int PaintView(IPD_ViewCanvas* canvas, int update) = 0;

    // Non-zero when the page's recording or a piece of its drawing went over its time or memory
    // bound (PDSDK_SetWorkBounds): the page shows white, or what was drawn until then, and is
    // not recorded again until RefreshPages. The host marks such a page when it paints it.
    virtual int IsPageOverBound(int pageIndex) = 0;

    // hidden non-zero: the view is out of sight (its tab lies behind another) and may stay so for
    // long. Drawing stops, and what only drawing needs is let go: the rendered pieces, the recorded
    // page content, the back buffer, the drawing and recording threads. 0: the view is shown
    // again; the layout and scroll position are as they were, and what is in view is drawn anew
    // from the next timer step (the host's timer is started). Other calls work meanwhile (a
    // scroll or a zoom of a hidden view is laid out, not drawn).
    virtual void SetHidden(int hidden) = 0;

protected:
    ~IPD_Viewer() = default;
};

// A new viewer without host; null only when memory runs out. Released with IPD_Viewer::Release
// before PDF_UnLoadSDK.
IPD_Viewer* PDSDK_NewViewer();
