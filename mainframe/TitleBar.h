#pragma once
// CTitleBar: the caption band of the main window, drawn from the skin's frame background: the
// logo, the start-page button, the document tabs, the account and settings buttons, a separator
// and the minimise, maximise and close buttons. Pressing the band elsewhere moves the window
// through the window system (so that it snaps and docks as the desktop does); a double click
// maximises or restores it; the top edge sizes it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

class CDocTabBar;
class CMainFrame;
class CUiButton;
class CUiElementGroup;

class CTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit CTitleBar(CMainFrame* frame);
    ~CTitleBar() override;

    void BuildTitleBar();
    void LayoutTitleBar();
    CDocTabBar* GetTabBar() const { return m_tabBar.get(); }
    CUiElementGroup* LeftGroup() const { return LaidOut()->m_leftGroup.get(); }
    CUiElementGroup* RightGroup() const { return LaidOut()->m_rightGroup.get(); }
    const QFont& TitleFont() const { return m_titleFont; }

    // The element under a point (groups left, right, window buttons) and its rectangle; -1 for none.
    int TitleBarHitTest(const QPoint& point, QRect* rect) const;
    CUiButton* FindTitleBarElement(unsigned commandId) const;
    // The element with the id, laid out or not: for its state, not its place.
    CUiButton* ElementOf(unsigned commandId) const;
    // The caption's layout measures its labels, the first text the window sets (the interface
    // font's set-up and, for Chinese labels, a fall-back face): the main window holds it until
    // its first paint has shown the page, and paints the caption after it. Whatever asks for an
    // element's place (FindTitleBarElement, a hit test, the groups, a click) and the caption's
    // own paint lay it out first.
    void HoldLayout() { m_layoutHeld = true; }
    void ReleaseLayout();
    // The account button's text; the right group is laid out again.
    void SetAccountButtonText(const QString& text);
    // Updates the elements' enabled and checked state from the frame's update rules.
    void UpdateElements();
    // The colour of the frame picture's lower edge, which the window's border takes.
    QColor BackgroundEdge();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // This caption laid out, its layout released first if held.
    CTitleBar* LaidOut() const;
    void PlaceRightGroup();
    void PaintBackground(QPainter& painter);
    // Cuts the caption's pieces out of the skin's frame picture on the first paint.
    void ReadBackgroundPieces();
    void SetHovered(CUiButton* element);
    // A press on the band waits to become a move or size until the pointer has gone past the
    // drag distance with the button still down: a tap (press and release at once) or the first
    // press of a double click never hands the pointer to the window manager.
    void ArmWindowDrag(const QPoint& point, const QPoint& globalPoint);
    // True when the armed press went far enough and the drag began.
    bool StartArmedDragWhenFar(const QPoint& globalPoint);
    // True when the drag is the window system's; false when the caption moves it by hand.
    bool StartWindowDrag(const QPoint& point, const QPoint& globalPoint);

    CMainFrame* m_frame;
    QFont m_titleFont;
    QFont m_buttonFont;
    QImage m_logo;
    QRect m_logoRect;
    QImage m_separatorIcon;
    // The parts of the skin's frame picture the caption shows: its left and right ends and the
    // strip stretched between them. The picture is as wide as a large screen; only these pieces
    // are kept. Null when the picture could not be read (the caption is filled with its colour).
    QImage m_backgroundLeft;
    QImage m_backgroundMiddle;
    QImage m_backgroundRight;
    QColor m_backgroundEdge{48, 48, 52};
    bool m_backgroundRead = false;
    std::unique_ptr<CUiElementGroup> m_leftGroup;
    std::unique_ptr<CUiElementGroup> m_rightGroup;
    std::unique_ptr<CUiElementGroup> m_windowButtons;
    std::unique_ptr<CDocTabBar> m_tabBar;
    CUiButton* m_hovered = nullptr;
    bool m_pressed = false;
    // A press on the band that may still become a drag, where it was (caption and screen).
    bool m_dragArmed = false;
    QPoint m_armedPoint;
    QPoint m_armedGlobal;
    // Moving by hand where the window system does not move the window itself.
    bool m_dragging = false;
    QPoint m_dragOffset;
    QTimer m_idleTimer;
    bool m_layoutHeld = false;
    bool m_layoutPending = false;
};
