#include "uikit/GradientPainter.h"

#include <QPainter>

namespace {
constexpr int kBands = 64;

int Channel(ColorRef colour, int shift)
{
    return int((colour >> shift) & 0xFF);
}
}  // namespace

CGradientPainter::CGradientPainter(QPainter& painter) : m_painter(painter)
{
}

ColorRef CGradientPainter::BandColour(ColorRef colour1, ColorRef colour2, int band)
{
    ColorRef result = 0;
    for (int shift : {0, 8, 16}) {
        const int mixed = (Channel(colour1, shift) * (kBands - band) + Channel(colour2, shift) * band) >> 6;
        result |= ColorRef(mixed) << shift;
    }
    return result;
}

int CGradientPainter::BandStart(int band, int size)
{
    return (band * size) >> 6;
}

void CGradientPainter::Fill(const QRect& rect, ColorRef colour1, ColorRef colour2, bool vertical, int headPercent,
                            int tailPercent)
{
    if (colour1 == colour2) {
        m_painter.fillRect(rect, ColorFromColorRef(colour1));
        return;
    }
    const int head = headPercent > 99 ? 100 : headPercent;
    const int tail = tailPercent > 99 ? 100 : tailPercent;
    QRect rest = rect;
    const int length = vertical ? rect.height() : rect.width();
    if (head > 0) {
        const int part = length * head / 100;
        if (vertical) {
            m_painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), part), ColorFromColorRef(colour2));
            rest.setTop(rect.top() + part);
        } else {
            m_painter.fillRect(QRect(rect.left(), rect.top(), part, rect.height()), ColorFromColorRef(colour1));
            rest.setLeft(rect.left() + part);
        }
    }
    if (tail > 0) {
        const int part = length * tail / 100;
        if (vertical) {
            m_painter.fillRect(QRect(rect.left(), rect.bottom() + 1 - part, rect.width(), part),
                               ColorFromColorRef(colour1));
            rest.setBottom(rect.bottom() - part);
        } else {
            m_painter.fillRect(QRect(rect.right() + 1 - part, rect.top(), part, rect.height()),
                               ColorFromColorRef(colour2));
            rest.setRight(rect.right() - part);
        }
    }
    if (head + tail > 100 || rest.isEmpty())
        return;
    FillBands(rest, colour1, colour2, vertical);
}

void CGradientPainter::FillBands(const QRect& rect, ColorRef colour1, ColorRef colour2, bool vertical)
{
    const int size = vertical ? rect.height() : rect.width();
    for (int band = 0; band < kBands; ++band) {
        const int start = BandStart(band, size);
        const int end = BandStart(band + 1, size);
        if (end <= start)
            continue;
        const QColor colour = ColorFromColorRef(BandColour(colour1, colour2, band));
        if (vertical) {
            // Vertical gradients grow from the bottom up.
            const int bottom = rect.top() + rect.height();
            m_painter.fillRect(QRect(rect.left(), bottom - end, rect.width(), end - start), colour);
        } else {
            m_painter.fillRect(QRect(rect.left() + start, rect.top(), end - start, rect.height()), colour);
        }
    }
}
