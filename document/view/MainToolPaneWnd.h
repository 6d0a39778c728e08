#pragma once
// CMainToolPaneWnd: the floating page bar of a page view, built with the element kit from the
// page-bar table: two-page layout, fit modes, zoom box, zoom out, zoom in, previous page, page
// box ("page / count"), next page, the "Hand" and "SelectText" tools and the pin that keeps the
// bar shown. It paints a white rounded panel with a soft shadow; the page view shows through
// around it. Most buttons send their command to the document view; the pin, the two-page toggle
// and the zoom menu are the bar's own.
#include <QFont>
#include <QTimer>
#include <QWidget>

#include <memory>

class COrvEdt_PDFView;
class CUiButton;
class CUiEditGroup;
class CUiPageBoxElement;
class CUiZoomBoxElement;

class CMainToolPaneWnd : public QWidget {
    Q_OBJECT
public:
    // The panel lies this far inside the bar's rectangle; the shadow fills the margin.
    static constexpr int kPanelInset = 6;

    explicit CMainToolPaneWnd(COrvEdt_PDFView* view, QWidget* parent = nullptr);
    ~CMainToolPaneWnd() override;

    // The bar's size for its elements (spacing 4, origin (10, 10), and 20 more each way).
    void CalcSize(int* cx, int* cy);
    // Shows the numbers in the page box; the bar grows or shrinks around its centre when the box
    // needs another width.
    void SetPageText(int current, int total);
    // Shows the zoom as a whole percentage ("150%").
    void SetZoomText(float zoom);
    // "current / total" and the zoom text as shown.
    QString PageText() const;
    QString ZoomText() const;
    // Marks the two-page button without sending anything.
    void SetTwoPagesChecked(bool checked);

    CUiButton* Element(unsigned commandId) const;
    CUiPageBoxElement* PageBox() const;
    CUiZoomBoxElement* ZoomBox() const;
    // The element's rectangle in bar coordinates (empty for none).
    QRect ElementRect(unsigned commandId) const;
    // Enables and checks the elements as their command targets say (run when the program is idle).
    void OnIdleUpdateCmdUI();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildElements();
    QWidget* DocumentView() const;
    void OnTogglePin();
    void OnZoomFactor(unsigned command);
    void GrowAroundCentre(int oldGroupWidth);
    void SetHovered(CUiButton* element);

    COrvEdt_PDFView* m_view;
    std::unique_ptr<CUiEditGroup> m_group;
    CUiButton* m_hovered = nullptr;
    CUiButton* m_currentTool = nullptr;
    QFont m_font;
    QTimer m_idleTimer;
};
