#pragma once
// CPageViewLayout: where the page view's pages are and how large: zoom, page layout, rotation,
// scrolling and the scroll bars, the current page, going to a page or a destination, the
// floating page bar, page geometry in view pixels and the reading position kept per file.
//
// The engine viewer holds the zoom, the layout and the scroll position; this keeps the scroll
// bars, the page bar and the host in step with it.
#include <QPoint>
#include <QRect>
#include <Qt>

#include "contracts/PluginInterfaces.h"
#include "document/view/ZoomLadder.h"
#include "engine/EngineTypes.h"

class COrvEdt_PDFView;
class CMainToolPaneWnd;
class CViewHistoryList;
class CViewPage;
class CViewPreferences;
class IPD_Matrix;
class IPD_Viewer;
class QScrollBar;

class CPageViewLayout {
public:
    explicit CPageViewLayout(COrvEdt_PDFView& view);

    // The reading history and the shared view preferences; set before the initial update (each
    // may be null: no stored position, defaults).
    void SetViewHistory(CViewHistoryList* history) { m_history = history; }
    void SetViewPreferences(CViewPreferences* preferences) { m_preferences = preferences; }
    CViewPreferences* GetViewPreferences() const { return m_preferences; }

    int GetCurrentPageIndex() const { return m_currentPage; }
    void SetCurrentPage(int index) { m_currentPage = index; }
    // Whether the view went to a place yet: before that it paints nothing and drops zooms.
    bool IsPositioned() const { return m_positioned; }
    int GetRotation() const { return m_rotation; }

    // ---- zoom and layout
    FitZooms CurrentFitZooms();
    float GetZoom();
    void OnZoomActualSize();
    void OnZoomFitPage();
    void OnZoomFitWidth();
    void OnZoomFitWindow();
    void StepZoom(bool up, int custom);
    void SetZoomMode(int mode, double zoom);
    void ApplyZoom(int mode, double zoom);
    void NormalizeLayout();
    void SetPageLayout(int mode, int flag);
    int GetPageLayoutMode(int* flag);
    void RotateClockwise();

    // ---- scrolling and navigation
    void UpdateScrollBars();
    void ScrollBy(QPoint* out, int dx, int dy, int flag);
    void DragScroll(int x, int y, int prevX, int prevY);
    // A wheel notch nothing else took scrolls the pages.
    void ScrollByWheel(int delta);
    // The viewer's own back and forward; the current page index stays as it is.
    void GoBack(bool forward);
    void UpdateCurrentPage();
    void AnnounceCurrentPage();
    void ShowPageAndZoom(bool withZoom);
    // The viewer may have laid the pages out again by itself (page sizes read late that differ
    // from their estimates move a fit zoom): the zoom box shows the zoom the pages are drawn at.
    void FollowViewerZoom();
    void GoToPage(int page, int flag);
    void GoToPagePosition(int page, float x, float y);
    void GoToPosition(int page, int kind, float a, float b, float c, float d);
    void ScrollToPageRect(int page, const FloatRect* rect);
    void ClearSearchHighlights();
    void OnNextPage();
    void OnPrevPage();
    void OnGoToPageMessage(int pageNumber);
    // The viewport took a new size: the viewer, the bars and the page bar follow.
    void FollowViewportSize();

    // ---- the floating page bar
    CMainToolPaneWnd* GetPageBar();
    void RepositionPageBar();
    void UpdatePageBarVisibility(const QPoint& point);
    // The view closes: the bar goes and none is made again.
    void Close();

    // ---- geometry in view pixels
    // The page's rectangle and the part of it on the viewer's canvas; empty when the viewer has
    // no such page.
    QRect PageRect(int index);
    QRect PageBounds(int index);
    void GetPageViewRect(CViewPage* page, QRect* out, int flag);
    void GetPageDisplayMatrix(int index, IPD_Matrix* out, int rotation);
    void GetPageVisibleRect(QRect* out, int index);
    void GetPageVisiblePageRect(FloatRect* out, int index);
    CViewPage* HitTestPage(const QPoint& point);

    // ---- reading position
    void GetPagePosition(int page, float* zoom, float* x, float* y);
    void GetCurrentPosition(int* page, float* zoom, float* x, float* y);
    void SaveReadingPosition();
    void RestoreReadingPosition();

private:
    void ConnectScrollBars();
    void OnScrollBarMoved(Qt::Orientation orientation, int value);
    void AfterScroll(bool announce, bool showPage);
    // The bar shows the viewer's scroll position without moving the viewer again.
    static void ShowBarValue(QScrollBar* bar, int value);
    // The page becomes current and the view goes to it (whatever the way), then follows.
    void BeginGoTo(int page);
    void EndGoTo(bool invalidateFirst);
    void SetDefaultView();
    IPD_Viewer* Viewer() const;

    COrvEdt_PDFView& m_view;
    CViewHistoryList* m_history = nullptr;
    CViewPreferences* m_preferences = nullptr;
    CMainToolPaneWnd* m_pageBar = nullptr;
    QRect m_pageBarRect;
    int m_currentPage = -1;
    int m_rotation = 0;
    int m_vLineStep = 10;
    int m_hLineStep = 10;
    float m_shownZoom = -1;  // what the zoom box says; -1 before it says anything
    bool m_positioned = false;
    bool m_closed = false;
};
