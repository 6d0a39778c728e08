#include "uikit/PainterViewCanvas.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstddef>

namespace {

// Rows of a piece converted at a time: 64 KiB at the widest piece, taken from the heap and given
// back to it rather than mapped for each band.
constexpr int kBandRows = 32;

}  // namespace

void CPainterViewCanvas::FillPaper(int left, int top, int right, int bottom)
{
    m_painter->fillRect(QRect(left, top, right - left, bottom - top), Qt::white);
}

void CPainterViewCanvas::DrawPixels(const uint8_t* pixels, int width, int height, int stride, int left, int top)
{
    // The piece's rows are R, G, B. Qt draws such an image onto the window's 32-bit pixels through
    // its general pixel-by-pixel path, three to four times as long as 32-bit rows; converted a band
    // at a time by Qt's vectorised conversion (a band stays in the cache, its copy on the heap) and
    // then copied line by line, they take a little longer than 32-bit rows did
    // (bench/orvend_piece_paint_bench.cpp). A repaint of part of the window converts that part only.
    QRect shown(left, top, width, height);
    if (m_painter->hasClipping())
        shown &= m_painter->clipBoundingRect().toAlignedRect();
    if (shown.isEmpty())
        return;
    const uint8_t* first = pixels + size_t(shown.top() - top) * stride + size_t(shown.left() - left) * 3;
    for (int row = 0; row < shown.height(); row += kBandRows) {
        const int rows = std::min(kBandRows, shown.height() - row);
        const QImage band(first + size_t(row) * stride, shown.width(), rows, stride, QImage::Format_RGB888);
        m_painter->drawImage(QPoint(shown.left(), shown.top() + row), band.convertToFormat(QImage::Format_RGB32));
    }
}
