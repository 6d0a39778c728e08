#include "security/ImgSignWnd.h"

#include <QImageReader>
#include <QPainter>

CImgSignWnd::CImgSignWnd(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool CImgSignWnd::SetImage(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    m_picture = reader.read();
    update();
    return !m_picture.isNull();
}

void CImgSignWnd::Clear()
{
    m_picture = QImage();
    update();
}

QRect CImgSignWnd::PlacePicture(const QRect& inner, const QSize& size)
{
    if (size.isEmpty() || inner.isEmpty())
        return QRect();
    float s = 1.0f;
    if (size.width() > inner.width())
        s = std::min(s, float(inner.width()) / float(size.width()));
    if (size.height() > inner.height())
        s = std::min(s, float(inner.height()) / float(size.height()));
    const int w = int(float(size.width()) * s + 0.5f);
    const int h = int(float(size.height()) * s + 0.5f);
    return QRect(inner.left() + (inner.width() - w) / 2, inner.top() + (inner.height() - h) / 2, w, h);
}

void CImgSignWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(PlacePicture(rect().adjusted(1, 1, -1, -1), m_picture.size()), m_picture);
    }
    painter.setPen(QColor(0x7D, 0x7D, 0x7D));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
