#pragma once
// Fills a rectangle with a two-colour gradient in 64 solid bands, optionally with a solid head
// part in the first colour and a solid tail part in the second. Used by the progress bar.
#include <QRect>

#include "uikit/DrawingHelpers.h"

class QPainter;

class CGradientPainter {
public:
    explicit CGradientPainter(QPainter& painter);

    // Horizontal gradients run from colour1 at the left to colour2 at the right; vertical ones
    // from colour1 at the bottom to colour2 at the top. headPercent and tailPercent (0 for none)
    // reserve solid parts at the start and end; together above 100 they leave the rest unpainted.
    void Fill(const QRect& rect, ColorRef colour1, ColorRef colour2, bool vertical, int headPercent = 0,
              int tailPercent = 0);

    // Band i of 64: every channel (c1 × (64 − i) + c2 × i) / 64.
    static ColorRef BandColour(ColorRef colour1, ColorRef colour2, int band);
    // Start (inclusive) and end (exclusive) offset of band i along a run of `size` pixels.
    static int BandStart(int band, int size);

private:
    void FillBands(const QRect& rect, ColorRef colour1, ColorRef colour2, bool vertical);

    QPainter& m_painter;
};
