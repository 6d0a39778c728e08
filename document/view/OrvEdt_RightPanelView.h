#pragma once
// COrvEdt_RightPanelView: the panel of tabs on the right of a document's pages. Each tab is known
// by its panel type (1 text, 2 image, 3 comment, 4 find results, 5 signature, 6 translation) and
// shows the page that the feature of that type hands it; only the tabs that have a page are
// shown. The close button hides the panel; the container lays the pages out again. The panel's
// left edge is a grip: dragged, it gives the panel the width the user chooses.
#include <QMap>
#include <QWidget>

class COrvendPDFDoc;
class QTabWidget;

class COrvEdt_RightPanelView : public QWidget {
    Q_OBJECT
public:
    enum PanelType { kTextPanel = 1, kImagePanel, kCommentPanel, kFindResultsPanel, kSignaturePanel, kTranslationPanel };

    explicit COrvEdt_RightPanelView(COrvendPDFDoc* document, QWidget* parent = nullptr);

    COrvendPDFDoc* GetDocument() const { return m_document; }
    // The tab index of a panel type (0-5), -1 for any other type.
    static int TabFromType(int panelType);
    // 1 when the type's tab is the selected one, else 0.
    int IsTabSelected(int panelType) const;
    // The title of the selected tab; "" when none is selected.
    QString GetTabTitle() const;
    // The page of a type's tab, or null before one was added.
    QWidget* TabPage(int panelType) const { return m_pages.value(panelType); }
    // Adds the page as the type's tab (once; the panel owns it) and selects it.
    void AddTab(int panelType, QWidget* page);
    void SelectTab(int panelType);
    // The width the panel asks for beside pages in an area areaWidth wide: the width the user
    // dragged it to, else what its tabs want, but at most a third of the area.
    int PreferredWidth(int areaWidth) const;

    static constexpr int kGripWidth = 6;

Q_SIGNALS:
    // The user closed the panel.
    void Closed();
    // The user dragged the panel's edge: the container lays it out at its new width.
    void WidthChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int SelectedTab() const;

    COrvendPDFDoc* m_document;
    QTabWidget* m_tabs = nullptr;
    QMap<int, QWidget*> m_pages;
    // 0 until the user drags the edge.
    int m_chosenWidth = 0;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_widthAtPress = 0;
};
