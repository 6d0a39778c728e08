#pragma once
// CPageViewFacade: the page view as tools, object handlers and annotation handlers see it
// (IPageView, reached through IPage::GetView()). It keeps no state of its own beyond the
// navigation panel it reports to; each call goes to the view or the collaborator that does the
// work.
#include <QPointer>
#include <QWidget>

#include <functional>

#include "contracts/IPageView.h"

class COrvEdt_PDFView;
class INavigationPanel;

class CPageViewFacade : public IPageView {
public:
    explicit CPageViewFacade(COrvEdt_PDFView& view) : m_view(view) {}
    ~CPageViewFacade() override = default;

    COrvEdt_PDFView& View() const { return m_view; }
    // The page view behind a tool's view; null for a view of any other kind.
    static COrvEdt_PDFView* ViewOf(IPageView* view);

    // The navigation panel beside the view, set by the reading container (null: none). The view
    // hands it the bookmark requests and annotation notices when it implements INavigationPanel.
    void SetNavigationPanel(QWidget* panel) { m_navPanel = panel; }
    INavigationPanel* NavigationPanel() const;

    // Who shows the popup for selected text (the online translation, wired by the program);
    // without one the selection offers no translation.
    using SelectionPopupHandler = std::function<int(COrvEdt_PDFView& view, IPage* page)>;
    static void SetSelectionPopupHandler(SelectionPopupHandler handler);
    static bool HasSelectionPopup();

    // ---- IPageView
    void Invalidate() override;
    void InvalidateRect(int left, int top, int right, int bottom) override;
    void InvalidateRgn(const QRegion& region) override;
    void ScrollBy(QPoint* out, int dx, int dy, int flag) override;
    void DragScroll(int x, int y, int prevX, int prevY) override;
    int GetPageIndex(IPage* page) override;
    int GetPageCount() override;
    int TrackMenu(QMenu* menu, QPoint* clientPoint) override;
    void ClientToScreen(QPoint* point) override;
    void ClientToScreenRect(QRect* rect) override;
    void ScreenToClient(QPoint* point) override;
    void ScreenToClientRect(QRect* rect) override;
    void CopyTextToClipboard(const QString& text) override;
    void RefreshView() override;
    void UpdateViewLayout() override { RefreshView(); }
    void GoToPosition(int page, int kind, float a, float b, float c, float d) override;
    float GetZoom() override;
    QWidget* GetWindow() override;
    void SetSelectRect(const QRect* oldRect, const QRect* newRect, int width, unsigned colour) override;
    void ExpandNavPanel(int expanded) override;
    int IsRightPanelTab(int panelType) override;
    void SetFocus() override;
    IPopupNote* GetActiveEditWindow() override;
    void SetActiveEditWindow(IPopupNote* popup) override;
    void AddPopupNote(IPopupNote* note) override;
    void RemovePopupNote(IPopupNote* note) override;
    int ShowSelectionPopup(IPage* page) override;
    void NotifyAnnotAdded(IPage* page, IPD_Annot* annot) override;
    void NotifyAnnotRemoved(IPage* page, IPD_Annot* annot) override;
    void NotifyAnnotsChanged(IPage* page, int value) override;
    void InvalidateAnnot(IPage* page, const FloatRect& rect) override;

private:
    COrvEdt_PDFView& m_view;
    QPointer<QWidget> m_navPanel;
};
