#pragma once
// CDrawSignWnd: the canvas of the new-signature dialog on which the user draws a signature with
// the mouse (black strokes, 5 pixels wide, round ends). The strokes go into a picture of the
// canvas's inner size (inside its 1-pixel grey frame) with a transparent ground, and painting
// only copies that picture: covering, repainting or resizing the canvas never changes the
// drawing, and the placed signature does not hide the page under it.
#include <QImage>
#include <QPoint>
#include <QWidget>

class CDrawSignWnd : public QWidget {
public:
    static constexpr int kPenWidth = 5;

    explicit CDrawSignWnd(QWidget* parent = nullptr);

    // The drawing; null before the first stroke and after Clear.
    const QImage& Picture() const { return m_picture; }
    void Clear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The picture of the inner size, keeping what was drawn (made on the first stroke).
    void EnsurePicture();
    void StrokeTo(const QPoint& point);

    QImage m_picture;
    QPoint m_last;
    bool m_drawing = false;
};
