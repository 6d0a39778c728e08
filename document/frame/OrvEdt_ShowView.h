#pragma once
// COrvEdt_ShowView: the reading container of a document tab. It holds the page view and, on its
// left, the navigation panel, lays them out and passes notices between them. It paints nothing
// but a white ground.
//
// The right panel (made when a feature first shows a tab in it) sits on the right.
//
// The navigation panel is a pane that a module contributes through the host (IPaneProvider, place
// kNavigationPanel); without one the page view takes the whole width and everything forwarded to
// the panel does nothing.
#include <QPointer>
#include <QWidget>

class COrvEdt_PDFView;
class COrvEdt_RightPanelView;
class COrvendPDFDoc;
class INavigationPanel;
class IPD_Annot;

class COrvEdt_ShowView : public QWidget {
    Q_OBJECT
public:
    explicit COrvEdt_ShowView(COrvendPDFDoc* document, QWidget* parent = nullptr);
    ~COrvEdt_ShowView() override;

    // Makes the page view (given the document); false when it cannot be made.
    bool Create();

    COrvendPDFDoc* GetDocument() const { return m_document; }
    COrvEdt_PDFView* GetPDFView() const { return m_pdfView; }
    // The contributed navigation panel, or null.
    QWidget* GetNavPanel() const { return m_navPanel; }

    int IsNavPanelExpanded() const;
    void SetNavPanelExpanded(int expanded);
    // Adds a bookmark through the navigation panel's contents pane; 0 without a panel.
    int AddBookmark(int pageIndex, const QString& title, float x, float y, float zoom);
    void NotifyAnnotAdded(int pageIndex, IPD_Annot* annot);
    void NotifyAnnotRemoved(int pageIndex, IPD_Annot* annot);
    void NotifyAnnotsChanged(int pageIndex, int value);
    // 1 only when the right panel is shown with that tab selected.
    int IsRightPanelTab(int panelType) const;
    // The right panel, made (hidden) when asked to create it; null before that.
    COrvEdt_RightPanelView* RightPanel(bool create);
    // Shows the right panel beside the pages.
    void ShowRightPanel();
    // The document replaced its engine document: the page view and the contributed panes are
    // rebuilt over the new one.
    void Reset();
    // Command 33099 and F4: collapses an expanded panel and expands a collapsed one, while the
    // container is shown.
    void ToggleNavPanel();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The page view keeps at least this width next to the navigation panel.
    static constexpr int kMinPageViewWidth = 100;

    void LayOut();

    void CreateContributedPanes();
    INavigationPanel* Panel() const;

    COrvendPDFDoc* m_document;
    QPointer<COrvEdt_PDFView> m_pdfView;
    QPointer<QWidget> m_navPanel;
    QPointer<COrvEdt_RightPanelView> m_rightPanel;
};
