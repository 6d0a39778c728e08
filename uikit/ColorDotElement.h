#pragma once
// An element of the element kit that shows one colour as a round dot: a white ring and centre
// when checked (or hovered), an optional black outline, and a crossed-out circle for "no colour".
#include <QRectF>

#include "uikit/UiButton.h"

class CColorDotElement : public CUiButton {
public:
    static constexpr int kSize = 32;
    static constexpr int kDotInset = 8;

    void SetColor(UiColorRef colour) { m_colour = colour; }
    UiColorRef GetColor() const { return m_colour; }
    void SetOutline(bool outline) { m_outline = outline; }
    void SetNoColor(bool noColour) { m_noColour = noColour; }

    // Always 32 × 32, text or not.
    void Measure(int* cx, int* cy, int withText) override;
    void Paint(QPainter& painter) override;

    // A circle of the diameter centred in the rectangle.
    static QRectF CircleRect(const QRectF& around, double diameter);

private:
    void PaintCircle(QPainter& painter, const QRectF& dot, double diameter) const;
    void PaintChecked(QPainter& painter, const QRectF& dot) const;

    int m_diameter = 20;
    bool m_outline = false;
    UiColorRef m_colour = 0xFFFFFF;
    bool m_noColour = false;
};
