#pragma once
// CMainToolPaneWnd: the floating page and zoom bar of a page view: zoom out, zoom box with the
// zoom levels, zoom in, previous page, page box ("page / count", type a number and Enter to go
// there), next page, the "Hand" and "SelectText" tools, the two-page layout and the pin that
// keeps the bar shown. Its buttons send their command ids to the page view.
#include <QWidget>

class COrvEdt_PDFView;
class QComboBox;
class QLineEdit;
class QToolButton;

class CMainToolPaneWnd : public QWidget {
    Q_OBJECT
public:
    explicit CMainToolPaneWnd(COrvEdt_PDFView* view, QWidget* parent = nullptr);

    // The bar's size for its elements.
    void CalcSize(int* cx, int* cy) const;
    // Shows "current / total" in the page box.
    void SetPageText(int current, int total);
    // Shows the zoom as a whole percentage ("150%") in the zoom box.
    void SetZoomText(float zoom);
    QString PageText() const;
    QString ZoomText() const;
    // Checks the two-page button without sending its command.
    void SetTwoPagesChecked(bool checked);
    QToolButton* Button(unsigned commandId) const;
    QComboBox* ZoomBox() const { return m_zoomBox; }
    QLineEdit* PageBox() const { return m_pageBox; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* AddButton(unsigned commandId, const QString& text, const QString& tip);
    void OnZoomChosen(int index);
    void OnPageEntered();
    void OnTwoPagesToggled(bool checked);
    void OnPinToggled(bool checked);

    COrvEdt_PDFView* m_view;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_pageBox = nullptr;
};
