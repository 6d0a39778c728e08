#pragma once
// COrvEdt_ToolPane: the command pane under the title bar. Its first row holds the file group
// (file menu, save, print, redo, undo, e-mail), the category tabs ("编辑", "注释", "转换", "页面",
// "保护", "工具") and the find group; the selected tab's sub-pane forms the second row. Every
// element is drawn with the element kit and sends its command to the pane's command target:
// the document view of the active tab, or the main window.
#include <QFont>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class COrvEdt_Rebar;
class CUiButton;
class CUiEditElement;
class CUiEditGroup;
class CUiFindBoxElement;
class CUiFindGroup;
class CUiPageRangeElement;
class CUiTabElement;
class IHost;
struct CCommandRow;

class COrvEdt_ToolPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIdleUpdateMs = 250;

    COrvEdt_ToolPane(IHost* host, QWidget* parent);
    ~COrvEdt_ToolPane() override;

    // The rebar takes the pane's settled height at once, groups built or not: the document
    // area below is placed for good before the first paint.
    void SetRebar(COrvEdt_Rebar* rebar);
    // Builds the first row (the file group, the tabs, the find group) and the edit tab's
    // sub-pane, once, and lays them out. The main window has it done right after its first
    // paint (the pane shows its ground in that paint); every lookup of an element, a tab or a
    // box, a click and the pane's own paint do it first.
    void EnsureGroups();
    bool GroupsBuilt() const { return m_fileGroup != nullptr; }
    // The pane's height once laid out: its rows have fixed heights, so it is known unbuilt.
    static int SettledHeight();
    // Every element of every group and sub-pane sends to window (null: the main window).
    void SetCommandTarget(QWidget* window);
    QWidget* GetCommandTarget() const { return m_target; }
    void RecalcLayout();
    int GetLayoutHeight() const { return m_layoutHeight; }

    // The visible element under a client point: the three groups first, then the shown sub-pane.
    CUiButton* HitTest(const QPoint& point) const;
    // The first sub-pane element with the id (tabs in order), or null.
    CUiButton* FindSubPaneElement(unsigned commandId) const;
    // Any element with the id: groups, then sub-panes.
    CUiButton* FindElement(unsigned commandId) const;
    // The screen rectangle of the sub-pane element with the id; rect is left alone for none.
    void GetElementScreenRect(unsigned commandId, QRect* rect) const;
    void SetCommandPopup(unsigned commandId, QWidget* popup);
    // Unchecks the sub-pane element with the id and makes "Hand" current; nothing for no such element.
    void ResetToolButton(unsigned commandId);

    QWidget* GetFindEditWindow() const;
    void GetFindText(QString* text) const;
    void SetFindText(const QString& text);
    void GetPageRangeText(QString* text) const;
    void SetPageRangeText(const QString& text);

    // Fills the sub-panes of the tabs not shown at start (only the edit tab's is filled when the
    // pane is made); looking up a sub-pane's element or choosing its tab does it first. Once.
    void FillSubPanes();
    bool SubPanesFilled() const { return m_subPanesFilled; }
    // Checks the tab, shows its sub-pane and hides the previous one's; tooltips are left alone.
    void SelectTab(CUiTabElement* tab);
    CUiTabElement* GetSelectedTab() const { return Built()->m_selectedTab; }
    CUiTabElement* FindTab(unsigned commandId) const;
    CUiEditGroup* FileGroup() const { return Built()->m_fileGroup.get(); }
    CUiEditGroup* TabGroup() const { return Built()->m_tabGroup.get(); }
    CUiFindGroup* FindGroup() const { return Built()->m_findGroup.get(); }
    // Runs every element's command-state query now (the idle timer does it on its own).
    void OnIdleUpdateCmdUI();
    // The horizontal span of the active document tab in pane coordinates, so that the pane
    // paints the notch that joins that tab to it (empty for none).
    void SetActiveTabSpan(std::function<QRect()> span) { m_activeTabSpan = std::move(span); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // This pane with its groups built: building them is the pane's own cache, so lookups stay
    // const ones to their callers.
    COrvEdt_ToolPane* Built() const;
    void BuildGroups();
    void BuildFileGroup();
    void BuildCategoryTabs();
    void FillSubPane(CUiEditGroup* pane, unsigned tabCommand);
    // Renders the pictures the sub-pane's elements do not hold; whether an element's picture size
    // changed (its file did not load).
    bool RenderPictures(CUiEditGroup* pane);
    void BuildFindGroup();
    void FillGroup(CUiEditGroup* group, const CCommandRow* rows, int count, const QFont* font, int iconSize,
                   unsigned hoverBackground, bool highlights, int popupFlags);
    void ForEachElement(const std::function<void(CUiButton*)>& visit) const;
    void SetHovered(CUiButton* element);
    std::vector<CUiEditGroup*> SubPanes() const;
    CUiFindBoxElement* FindBox() const;
    CUiPageRangeElement* RangeBox() const;
    void PlaceFirstRow(int left, int spacing, int gap);
    // The find group at the second row's right end, for a first row too full to hold it.
    void PlaceFindGroupInSecondRow(int limit, int rowTop, int leftmost);
    // The least spacing of the tabs that keeps the selected tab's capsule clear of its
    // neighbours' labels by a visible gap.
    int TabCapsuleSpacing() const;
    // What the tabs paint: a selected tab's capsule reaches past its element.
    QRect TabsPainted() const;
    int TabsPaintedLeft() const;
    int TabsPaintedRight() const;

    IHost* m_host;
    std::unique_ptr<CUiEditGroup> m_fileGroup;
    std::unique_ptr<CUiEditGroup> m_tabGroup;
    std::unique_ptr<CUiFindGroup> m_findGroup;
    CUiButton* m_hovered = nullptr;
    CUiTabElement* m_selectedTab = nullptr;
    QFont m_tabFont;
    QFont m_labelFont;
    int m_layoutHeight = SettledHeight();
    COrvEdt_Rebar* m_rebar = nullptr;
    QPointer<QWidget> m_target;
    QTimer m_idleTimer;
    bool m_subPanesFilled = false;
    // The page range sent before the pages tab was filled.
    QString m_pendingRange;
    std::function<QRect()> m_activeTabSpan;
};
