#pragma once
// COrvEdt_NavPanelView: the navigation panel of one document tab, left of the page view in the
// reading container. Three zones from left to right: a 72-pixel strip of six pane buttons, the
// current pane under its header bar, and a 12-pixel grip that resizes the panel. Each pane is
// made the first time its button is chosen and then kept; one is shown at a time. The panel is
// collapsed to its strip or expanded to a remembered width, kept in the settings section
// "NavPanel" ("IsExpand", "Width", "CurSelBtnID").
//
// The container lays the panel out at PreferredWidth, never leaving the page view less than its
// own minimum; the panel asks for a new layout (updateGeometry) whenever its width changes, and a
// width dragged with the grip is kept below the container's width less that minimum.
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <array>

#include "contracts/CommandIds.h"
#include "contracts/INavigationPanel.h"
#include "navigation/NavContext.h"

class CNavIconButton;
class CNavPane;
class CNavPaneTitleBar;

class COrvEdt_NavPanelView : public QWidget, public INavigationPanel {
    Q_OBJECT
public:
    // The pane buttons, in strip order.
    enum PaneId : unsigned {
        kThumbnails = cmd::kNavThumbnails,
        kBookmarks = cmd::kNavBookmarks,
        kComments = cmd::kNavComments,
        kLayers = cmd::kNavLayers,
        kAttachments = cmd::kNavAttachments,
        kSearch = cmd::kNavSearch,
    };
    static constexpr int kRows = 6;
    static constexpr int kStripWidth = 72;
    static constexpr int kGripWidth = 12;
    static constexpr int kDefaultWidth = 320;
    // The page view keeps at least this much of the container (as the container itself does).
    static constexpr int kPageViewReserve = 100;

    COrvEdt_NavPanelView(const CNavContext& context, QWidget* parent);
    ~COrvEdt_NavPanelView() override;

    // INavigationPanel
    int IsExpanded() override { return m_expanded ? 1 : 0; }
    void SetExpanded(int expanded) override { RecalcLayout(expanded); }
    int PreferredWidth() override { return m_width; }
    int AddBookmark(int pageIndex, const QString& title, float left, float top, float zoom) override;
    void OnAnnotAdded(int pageIndex, IPD_Annot* annot) override;
    void OnAnnotRemoved(int pageIndex, IPD_Annot* annot) override;
    void OnAnnotsChanged(int pageIndex, int value) override;

    // Sizes the panel expanded (width from the settings, 320 when none fits) or collapsed to its
    // strip, and stores the state.
    void RecalcLayout(int expand);
    // Shows the pane of the button (made first when needed) and hides the others.
    void ShowPaneById(unsigned id);
    // The pane of the button, or null when it was not made yet. These make the panel's buttons
    // and its first pane when they are asked for before the panel's first paint.
    CNavPane* Pane(unsigned id);
    CNavPaneTitleBar* Header(unsigned id);
    CNavIconButton* Button(unsigned id);
    // A click on a strip button, as a release over it does.
    void OnButtonClicked(unsigned id);
    // The end of a grip drag: the width changes by change pixels.
    void ResizeBy(int change);
    QSize sizeHint() const override { return QSize(m_width, 100); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int RowOf(unsigned id) const;
    // The strip's buttons and the pane shown at start (the last one, or the thumbnails).
    void BuildContents();
    CNavPane* CreatePane(unsigned id);
    void LayOutPanes();
    void SetWidth(int width);
    void SetCurrentButton(CNavIconButton* button);
    int MaxWidth() const;

    CNavContext m_context;
    QFont m_titleFont;
    std::array<CNavIconButton*, kRows> m_buttons{};
    std::array<QPointer<CNavPane>, kRows> m_panes{};
    std::array<QPointer<CNavPaneTitleBar>, kRows> m_headers{};
    CNavIconButton* m_current = nullptr;
    bool m_expanded = true;
    int m_width = kDefaultWidth;
    bool m_dragging = false;
    int m_pressX = 0;
    unsigned m_startButton = 0;  // the button checked at start, from the settings (0: none)
    bool m_built = false;
    bool m_buildScheduled = false;
};
