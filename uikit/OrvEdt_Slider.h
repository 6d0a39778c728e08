#pragma once
// The program's slider for opacity, line width, scaling and similar values. It keeps the value
// model of the platform trackbar (range, position, line and page sizes, keyboard and channel
// clicks, and the scroll notifications with the trackbar's codes) and only replaces the look: a
// capsule track filled dark left of the thumb (or a white-to-colour gradient) and a rounded
// white thumb that turns light grey under the pointer.
#include <QColor>
#include <QSlider>

#include "uikit/DrawingHelpers.h"

class COrvEdt_Slider : public QSlider {
    Q_OBJECT
public:
    // The trackbar's scroll notification codes.
    enum ScrollCode {
        TB_LINEUP = 0,
        TB_LINEDOWN = 1,
        TB_PAGEUP = 2,
        TB_PAGEDOWN = 3,
        TB_THUMBPOSITION = 4,
        TB_THUMBTRACK = 5,
        TB_TOP = 6,
        TB_BOTTOM = 7,
        TB_ENDTRACK = 8,
    };

    explicit COrvEdt_Slider(QWidget* parent = nullptr);

    // Track colour: right of the thumb, or the gradient's end colour.
    void SetColor(ColorRef colour);
    ColorRef GetColor() const { return m_trackColour; }
    void SetBkColor(ColorRef colour);
    ColorRef GetBkColor() const { return m_background; }
    void SetGradient(bool gradient);
    bool IsThumbHovered() const { return m_thumbHover; }

    // The trackbar's value model. A new range resets the page size to a fifth of it.
    void SetRange(int minimum, int maximum);
    void SetPos(int position) { setValue(position); }
    int GetPos() const { return value(); }
    int GetLineSize() const { return singleStep(); }
    int GetPageSize() const { return pageStep(); }

    // The channel K and thumb T the look is drawn from.
    EdgeRect ChannelRect() const;
    EdgeRect ThumbRect() const;
    // The dark part of the track ends at the thumb's centre.
    static int DarkTrackEnd(const EdgeRect& thumb) { return thumb.left + (thumb.right - thumb.left) / 2; }

    // Draws the whole slider with ground colour g.
    void DrawSlider(QPainter& painter, const QColor& ground) const;

Q_SIGNALS:
    // The trackbar's scroll notification: sent after the position has changed (or stayed at
    // its bound), with the trackbar code and the new position.
    void trackbarScroll(int code, int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnActionTriggered(int action);
    void Notify(int code);

    bool m_gradient = false;
    ColorRef m_trackColour = 0xDADADA;
    bool m_thumbHover = false;
    ColorRef m_background = 0xFFFFFF;
    bool m_dragging = false;
};
