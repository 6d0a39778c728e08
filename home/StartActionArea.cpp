#include "home/StartActionArea.h"

#include "services/LangService.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

CStartActionArea::CStartActionArea(const Look& look, QWidget* parent) : QWidget(parent), m_look(look)
{
    setFixedHeight(look.height);
    setAcceptDrops(look.acceptsDrops);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_picture = LoadPdfIcon(CSkinImageCache::GetInstance()->SkinFilePath(look.picture), 64, 64);
}

void CStartActionArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), m_look.ground);
    painter.setPen(QPen(m_hot || hasFocus() ? QColor(254, 201, 36) : QColor(217, 217, 217), 2, Qt::DashLine));
    painter.setBrush(QColor(247, 247, 247));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    const int top = (height() - 64) / 2;
    if (!m_picture.isNull())
        painter.drawImage(32, top, m_picture);
    QFont title = font();
    title.setBold(true);
    title.setPointSizeF(font().pointSizeF() * 1.4);
    painter.setFont(title);
    painter.setPen(QColor(51, 51, 51));
    painter.drawText(QRect(108, top, width() - 120, 32), Qt::AlignLeft | Qt::AlignVCenter, LangText(m_look.titleId));
    painter.setFont(font());
    painter.setPen(QColor(151, 151, 151));
    painter.drawText(QRect(108, top + 34, width() - 120, 30), Qt::AlignLeft | Qt::AlignVCenter, LangText(m_look.hintId));
}

void CStartActionArea::enterEvent(QEnterEvent*)
{
    m_hot = true;
    update();
}

void CStartActionArea::leaveEvent(QEvent*)
{
    m_hot = false;
    update();
}

void CStartActionArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void CStartActionArea::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Q_EMIT Clicked();
}

void CStartActionArea::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        Q_EMIT Clicked();
    else
        QWidget::keyPressEvent(event);
}

void CStartActionArea::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_look.acceptsDrops && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CStartActionArea::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (m_look.acceptsDrops && !paths.isEmpty()) {
        event->acceptProposedAction();
        Q_EMIT FilesDropped(paths);
    }
}
