#include "uikit/PainterViewCanvas.h"

#include <QImage>
#include <QPainter>

void CPainterViewCanvas::FillPaper(int left, int top, int right, int bottom)
{
    m_painter->fillRect(QRect(left, top, right - left, bottom - top), Qt::white);
}

void CPainterViewCanvas::DrawPixels(const uint8_t* pixels, int width, int height, int stride, int left, int top)
{
    // Every pixel is opaque: as an image without alpha the piece is copied line by line instead
    // of blended pixel by pixel. The image only wraps the piece's memory.
    const QImage image(pixels, width, height, stride, QImage::Format_RGB32);
    m_painter->drawImage(QPoint(left, top), image);
}
