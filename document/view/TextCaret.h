#pragma once
// The blinking text caret of a page view: a one-pixel black line between two page-space points
// of one page, drawn by the view's paint and blinking every 500 ms while shown.
#include "engine/EngineTypes.h"

#include <QRect>
#include <QTimer>

class IPage;
class QPainter;

class CTextCaret {
public:
    static constexpr int kBlinkMs = 500;

    CTextCaret();

    // Hides any caret first, then shows it on the page from one point to the other. A page
    // without a view window keeps the points but shows nothing and does not blink.
    void Show(IPage* page, const PointF& from, const PointF& to);
    // Stops blinking; a caret in its visible phase is toggled off once so that it disappears.
    void Hide();
    // Draws the line when a page is set and the caret is in its visible phase.
    void Draw(QPainter* painter);
    // Switches the phase and repaints the band around the line.
    void Toggle();

    bool IsShown() const { return m_shown; }
    // The view pixels a toggle repaints: one pixel beside the line and beyond each end.
    QRect ToggleRect() const;

private:
    bool LineInView(QPoint* a, QPoint* b) const;

    bool m_shown = false;
    IPage* m_page = nullptr;
    PointF m_from;
    PointF m_to;
    QTimer m_blink;
};
