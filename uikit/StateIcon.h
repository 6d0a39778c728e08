#pragma once
// A clickable picture area that its owner window paints and hit-tests itself (the show/hide
// eye of the password prompts, the batch dialog's file-list tools). Not a window.
#include <QImage>
#include <QRect>

#include <array>

#include "uikit/DrawingHelpers.h"

class QPainter;

class CStateIcon {
public:
    enum State { Normal = 0, Hover = 1, Pressed = 2, Checked = 3 };

    // Paints the current state's picture centred in the rectangle over the background; nothing
    // at all when that picture is missing.
    void Draw(QPainter& painter) const;
    bool HitTest(const QPoint& point) const { return m_rect.contains(point); }
    void SetState(int state);
    int GetState() const { return m_state; }
    CStateIcon* SetBkColor(ColorRef colour);
    CStateIcon* SetBitmaps(const QImage& normal, const QImage& hover, const QImage& pressed, const QImage& checked);
    void SetRect(const QRect& rect) { m_rect = rect; }
    QRect GetRect() const { return m_rect; }

private:
    QRect m_rect;
    int m_state = Normal;
    std::array<QImage, 4> m_pictures;
    ColorRef m_background = 0xFFFFFF;
};
