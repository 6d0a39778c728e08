#include "uikit/PainterViewCanvas.h"

#include <QImage>
#include <QPainter>

void CPainterViewCanvas::FillPaper(int left, int top, int right, int bottom)
{
    m_painter->fillRect(QRect(left, top, right - left, bottom - top), Qt::white);
}

void CPainterViewCanvas::DrawPixels(const uint8_t* pixels, int width, int height, int stride, int left, int top)
{
    // The piece's R, G, B rows as they are: an image without alpha is converted onto the window's
    // pixels line by line rather than blended pixel by pixel. The image only wraps the memory.
    const QImage image(pixels, width, height, stride, QImage::Format_RGB888);
    m_painter->drawImage(QPoint(left, top), image);
}
