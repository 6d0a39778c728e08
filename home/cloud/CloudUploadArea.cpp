#include "home/cloud/CloudUploadArea.h"

#include "services/LangService.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CCloudUploadArea::CCloudUploadArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CloudUploadArea"));
    setFixedHeight(106);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_picture = LoadPdfIcon(CSkinImageCache::GetInstance()->SkinFilePath(QStringLiteral("HomeTools/CloudUploadFile.pdf")), 64, 64);
}

void CCloudUploadArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    QPen pen(m_hot || hasFocus() ? QColor(0xFE, 0xC9, 0x24) : QColor(0xD9, 0xD9, 0xD9), 2, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(QColor(0xF7, 0xF7, 0xF7));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    const int top = (height() - 64) / 2;
    if (!m_picture.isNull())
        painter.drawImage(32, top, m_picture);
    QFont title = font();
    title.setBold(true);
    title.setPointSizeF(font().pointSizeF() * 1.4);
    painter.setFont(title);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(QRect(108, top, width() - 120, 32), Qt::AlignLeft | Qt::AlignVCenter, LangText(34460));
    painter.setFont(font());
    painter.setPen(QColor(0x97, 0x97, 0x97));
    painter.drawText(QRect(108, top + 34, width() - 120, 30), Qt::AlignLeft | Qt::AlignVCenter, LangText(34461));
}

void CCloudUploadArea::enterEvent(QEnterEvent*)
{
    m_hot = true;
    update();
}

void CCloudUploadArea::leaveEvent(QEvent*)
{
    m_hot = false;
    update();
}

void CCloudUploadArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void CCloudUploadArea::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Q_EMIT Clicked();
}

void CCloudUploadArea::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        Q_EMIT Clicked();
    else
        QWidget::keyPressEvent(event);
}
