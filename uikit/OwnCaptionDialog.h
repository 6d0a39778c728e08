#pragma once
// A dialog that draws its own caption and frame instead of the desktop's: a light grey caption
// band 50 pixels high with the title at the left and a rounded close box at the right, a thin
// grey outline and rounded corners. The caption moves the dialog, the border sizes it (unless its
// size is fixed); releasing the pointer over the close box closes it; a double click on the
// caption changes nothing.
#include <QDialog>
#include <QFont>

class COwnCaptionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCaptionHeight = 50;
    static constexpr int kFrameWidth = 4;
    static constexpr int kTitleLeft = 32;
    // A corner of the border sizes in both directions this far along each side.
    static constexpr int kCornerGrab = 12;

    enum class HitArea { Client, Caption, Close, Border };

    explicit COwnCaptionDialog(QWidget* parent = nullptr);

    // Where the title starts (the rename dialog starts it at 12).
    void SetTitleLeft(int x)
    {
        m_titleLeft = x;
        update();
    }
    void SetTitleFont(const QFont& font)
    {
        m_titleFont = font;
        m_hasTitleFont = true;
        update();
    }

    bool IsCloseHot() const { return m_closeHot; }
    bool IsPressed() const { return m_pressed; }

    // The close box in window coordinates for a window of this size.
    static QRect CloseBoxRect(const QSize& windowSize, int captionHeight, int frameWidth);
    HitArea HitTest(const QPoint& point) const;
    // The edges the border point sizes; none inside, or when the dialog cannot change its size.
    Qt::Edges SizingEdgesAt(const QPoint& point) const;
    QRect CloseRect() const { return CloseBoxRect(size(), kCaptionHeight, kFrameWidth); }
    // Where the title is drawn, in the font it is drawn in: it ends where the band does.
    QRect TitleRect() const;
    QFont TitleFont() const { return m_hasTitleFont ? m_titleFont : font(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetCloseHot(bool hot);
    void PaintCaption(QPainter& painter);

    int m_titleLeft = kTitleLeft;
    QFont m_titleFont;
    bool m_hasTitleFont = false;
    bool m_pressed = false;
    bool m_closeHot = false;
    // Whether the place the window system gave the shown dialog has been checked.
    bool m_placeChecked = false;
    // Fallback move and size when the window system does not move or size the window itself.
    bool m_dragging = false;
    QPoint m_dragOffset;
    Qt::Edges m_sizingEdges;
    QRect m_sizingStart;
    QPoint m_sizingPress;
};
