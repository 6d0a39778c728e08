#include "uikit/FlatEdit.h"

#include <QFocusEvent>
#include <QPainter>

namespace {

const QColor kGreyText = ColorFromColorRef(0x7D7D7D);

QString WithoutLeadingSpaces(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == QLatin1Char(' '))
        ++first;
    return text.mid(first);
}

}  // namespace

CFlatEdit::CFlatEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setTextMargins(kEdge, kEdge, kEdge, kEdge);
    // The edit's own text stays black on white whatever colours the owner stores.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    setMouseTracking(true);
    connect(this, &QLineEdit::textChanged, this, [this] { update(); });
}

void CFlatEdit::SetBorder(int mode, ColorRef colour1, ColorRef colour2)
{
    m_lineOn = true;
    m_lineMode = mode;
    m_lineColours[0] = colour1;
    m_lineColours[1] = colour2;
    update();
}

CFlatEdit* CFlatEdit::SetFrameColor(ColorRef colour)
{
    m_frameColour = colour;
    update();
    return this;
}

void CFlatEdit::SetColors(ColorRef frame, ColorRef text, ColorRef background)
{
    m_frameColour = frame;
    m_textColour = text;
    m_backgroundColour = background;
    update();
}

CFlatEdit* CFlatEdit::SetMultiLine(bool multiLine)
{
    m_multiLine = multiLine;
    update();
    return this;
}

void CFlatEdit::SetCentered(bool centered)
{
    m_centered = centered;
    update();
}

void CFlatEdit::SetPlaceholder(const QString& placeholder)
{
    m_placeholder = placeholder;
    // The edit paints the hint itself; the standard property names it for accessibility and
    // for whoever measures it.
    setPlaceholderText(placeholder);
    update();
}

QString CFlatEdit::ShownText(const QString& text, const QString& placeholder)
{
    const QString trimmed = WithoutLeadingSpaces(text);
    return trimmed.isEmpty() ? placeholder : trimmed;
}

bool CFlatEdit::BottomLineVisible(bool lineOn, int mode, bool focused)
{
    return lineOn && (mode == 0 || (mode == 1 && focused));
}

ColorRef CFlatEdit::BottomLineColour(bool focused)
{
    return focused ? 0xFF4094 : 0x7D7D7D;
}

bool CFlatEdit::PaintsItself() const
{
    const QString shown = ShownText(text(), m_placeholder);
    return shown == m_placeholder || m_centered || m_multiLine;
}

void CFlatEdit::paintEvent(QPaintEvent* event)
{
    const QString shown = ShownText(text(), m_placeholder);
    if (shown == m_placeholder || m_centered || m_multiLine) {
        QPainter painter(this);
        const bool isPlaceholder = shown == m_placeholder;
        PaintOwnText(painter, shown, isPlaceholder ? kGreyText : QColor(Qt::black), isPlaceholder);
        PaintFrame(painter);
        return;
    }
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    PaintFrame(painter);
}

void CFlatEdit::PaintOwnText(QPainter& painter, const QString& shown, const QColor& colour, bool placeholder)
{
    const QRect client = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
    painter.fillRect(client, Qt::white);
    // The text area is the client area moved up by 4, starting one edge width in.
    const QRect textRect(QPoint(client.left() + kEdge, client.top() + kEdge),
                         QPoint(client.right(), client.bottom() - 4));
    int flags = Qt::TextSingleLine;
    flags |= m_centered ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= m_multiLine ? Qt::AlignVCenter : Qt::AlignTop;
    painter.setFont(font());
    painter.setPen(colour);
    QRect drawn;
    painter.drawText(textRect, flags, shown, &drawn);

    if (!hasFocus())
        return;
    // The text is painted here rather than by the edit, so the caret is drawn here as well.
    int caretX = drawn.left();
    if (!placeholder) {
        const int skipped = int(text().size() - WithoutLeadingSpaces(text()).size());
        const int shownChars = qBound(0, cursorPosition() - skipped, int(shown.size()));
        caretX += painter.fontMetrics().horizontalAdvance(shown.left(shownChars));
    } else if (m_centered) {
        caretX = textRect.center().x();
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const int caretTop = m_multiLine ? textRect.center().y() - metrics.height() / 2 : textRect.top();
    painter.fillRect(QRect(caretX, caretTop, 1, metrics.height()), Qt::black);
}

void CFlatEdit::PaintFrame(QPainter& painter)
{
    const QRect whole = rect();
    QRegion ring(whole);
    ring -= QRegion(whole.adjusted(kEdge, kEdge, -kEdge, -kEdge));
    painter.save();
    painter.setClipRegion(ring);
    painter.fillRect(whole, ColorFromColorRef(m_frameColour));
    painter.restore();

    const bool focused = hasFocus();
    if (BottomLineVisible(m_lineOn, m_lineMode, focused)) {
        painter.setPen(QPen(ColorFromColorRef(BottomLineColour(focused)), 1));
        const int y = whole.top() + whole.height() - 1;
        painter.drawLine(whole.left(), y, whole.left() + whole.width(), y);
    }
}

void CFlatEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

void CFlatEdit::enterEvent(QEnterEvent* event)
{
    QLineEdit::enterEvent(event);
    if (!m_hover) {
        m_hover = true;
        update();
    }
}

void CFlatEdit::leaveEvent(QEvent* event)
{
    QLineEdit::leaveEvent(event);
    if (m_hover) {
        m_hover = false;
        update();
    }
}
