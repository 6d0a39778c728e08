/*
 * Paints its text as an underlined link and leaves clicks and keys to QAbstractButton.
 */
#include "uikit/LinkButton.h"

#include <QPainter>

CLinkButton::CLinkButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

CLinkButton::CLinkButton(const QString& text, QWidget* parent) : CLinkButton(parent)
{
    setText(text);
}

QSize CLinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Measures the text on one line with a little spare room; when laid out narrower than this,
    // paintEvent wraps the words instead.
    return QSize(metrics.horizontalAdvance(text()) + 4, metrics.height() + 2);
}

void CLinkButton::paintEvent(QPaintEvent*)
{
    // Nothing is erased: the parent's background shows through around the text.
    QPainter painter(this);
    QFont underlined = font();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    painter.setPen(ColorFromColorRef(kLinkColour));
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}
