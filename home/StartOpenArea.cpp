#include "home/StartOpenArea.h"

#include "services/LangService.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

CStartOpenArea::CStartOpenArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StartOpenArea"));
    setFixedHeight(126);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_icon = LoadPdfIcon(CSkinImageCache::GetInstance()->SkinFilePath(QStringLiteral("HomeTools/Open.pdf")), 64, 64);
}

void CStartOpenArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(219, 218, 219));
    painter.setPen(QPen(m_hot || hasFocus() ? QColor(254, 201, 36) : QColor(217, 217, 217), 2.5, Qt::DashLine));
    painter.setBrush(QColor(247, 247, 247));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    const int top = (height() - 64) / 2;
    if (!m_icon.isNull())
        painter.drawImage(32, top, m_icon);
    QFont title = font();
    title.setBold(true);
    title.setPointSizeF(font().pointSizeF() * 1.4);
    painter.setFont(title);
    painter.setPen(QColor(51, 51, 51));
    painter.drawText(QRect(108, top, width() - 120, 32), Qt::AlignLeft | Qt::AlignVCenter, LangText(33942));
    painter.setFont(font());
    painter.setPen(QColor(151, 151, 151));
    painter.drawText(QRect(108, top + 34, width() - 120, 30), Qt::AlignLeft | Qt::AlignVCenter, LangText(33943));
}

void CStartOpenArea::enterEvent(QEnterEvent*)
{
    m_hot = true;
    update();
}

void CStartOpenArea::leaveEvent(QEvent*)
{
    m_hot = false;
    update();
}

void CStartOpenArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void CStartOpenArea::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Q_EMIT Clicked();
}

void CStartOpenArea::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        Q_EMIT Clicked();
    else
        QWidget::keyPressEvent(event);
}

void CStartOpenArea::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CStartOpenArea::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (!paths.isEmpty()) {
        event->acceptProposedAction();
        Q_EMIT FilesDropped(paths);
    }
}
