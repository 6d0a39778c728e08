/*
 * Limits what can be typed into a page-range box and gives it a flat grey ground. keyPressEvent
 * passes single printable characters to Filter, whose answer decides whether the key is dropped,
 * passed on or replaced; other keys reach QLineEdit directly.
 */
#include "uikit/PageRangeEdit.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
// Shared by the palette and paintEvent, so the text area and its surroundings match.
const QColor kBackground(219, 218, 219);
}  // namespace

CPageRangeEdit::CPageRangeEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::ClickFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, kBackground);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
}

QChar CPageRangeEdit::Filter(const QString& current, QChar typed)
{
    // Converted before the checks below, so a full-width comma typed after "1," is refused like a
    // plain one.
    if (typed == QChar(0xFF0C))
        typed = u',';
    const bool digit = typed.unicode() >= '0' && typed.unicode() <= '9';
    if (!digit && typed != u',' && typed != u'-' && typed != u'.')
        return QChar();
    // Only the same sign twice is refused: after "1-" another '-' fails but a ',' passes.
    if ((typed == u'-' || typed == u',') && (current.isEmpty() || current.endsWith(typed)))
        return QChar();
    return typed;
}

void CPageRangeEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Enter, Backspace and the arrows carry no printable text and so skip the filter.
    if (shortcut || text.size() != 1 || !text.at(0).isPrint()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar accepted = Filter(this->text(), text.at(0));
    if (accepted.isNull())
        return;
    if (accepted == text.at(0)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // QLineEdit inserts the text of the event, so a converted comma needs an event of its own.
    QKeyEvent replaced(event->type(), Qt::Key_Comma, event->modifiers(), QString(accepted));
    QLineEdit::keyPressEvent(&replaced);
}

void CPageRangeEdit::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QLineEdit opens its own, as a widget allows one
        // active painter at a time.
        QPainter painter(this);
        painter.fillRect(rect(), kBackground);
    }
    QLineEdit::paintEvent(event);
}
