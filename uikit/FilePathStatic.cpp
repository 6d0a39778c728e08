#include "uikit/FilePathStatic.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QString kEllipsis = QStringLiteral("...");
}

CFilePathStatic::CFilePathStatic(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void CFilePathStatic::SetText(const QString& text)
{
    m_text = text;
    setToolTip(text);
    updateGeometry();
    update();
}

QSize CFilePathStatic::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_text), metrics.height());
}

// The path shortens to any width; only its height is its own.
QSize CFilePathStatic::minimumSizeHint() const
{
    return QSize(0, QFontMetrics(font()).height());
}

void CFilePathStatic::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_text.isEmpty())
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

void CFilePathStatic::SetBkColor(ColorRef colour)
{
    m_background = colour;
    update();
}

QString CFilePathStatic::ElidePath(const QString& path, int width, const std::function<int(const QString&)>& measure)
{
    if (measure(path) <= width)
        return path;
    const qsizetype separator = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString tail = separator >= 0 ? path.mid(separator) : path;
    const QString head = separator >= 0 ? path.left(separator) : QString();

    // Keep as much of the beginning as fits before the ellipsis and the file name.
    for (qsizetype keep = head.size(); keep >= 0; --keep) {
        const QString candidate = head.left(keep) + kEllipsis + tail;
        if (measure(candidate) <= width)
            return candidate;
    }
    // Not even the file name fits: cut it at its end.
    for (qsizetype keep = tail.size(); keep >= 0; --keep) {
        const QString candidate = kEllipsis + tail.left(keep) + (keep < tail.size() ? kEllipsis : QString());
        if (measure(candidate) <= width)
            return candidate;
    }
    return QString();
}

void CFilePathStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromColorRef(m_background));
    if (m_text.isEmpty())
        return;
    QFont font = this->font();
    font.setUnderline(m_hover);
    painter.setFont(font);
    painter.setPen(ColorFromColorRef(0xFA0000));
    const QFontMetrics metrics(font);
    const QString shown =
        ElidePath(m_text, width(), [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void CFilePathStatic::enterEvent(QEnterEvent*)
{
    if (!m_hover) {
        m_hover = true;
        update();
    }
}

void CFilePathStatic::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}
