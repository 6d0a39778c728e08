#include "uikit/PictureStatic.h"

#include <QImageReader>
#include <QPainter>

CPictureStatic::CPictureStatic(QWidget* parent) : QWidget(parent)
{
}

void CPictureStatic::LoadPicture(const QString& path)
{
    if (HasPicture())
        return;
    QImageReader reader(path);
    m_picture = reader.read();
    update();
}

void CPictureStatic::paintEvent(QPaintEvent*)
{
    if (!HasPicture())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn with its own alpha, so transparent parts show the parent behind it.
    painter.drawImage(rect(), m_picture);
}
