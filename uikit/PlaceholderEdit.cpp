#include "uikit/PlaceholderEdit.h"

#include <QPainter>

#include <algorithm>

#include "services/LangService.h"

CPlaceholderEdit::CPlaceholderEdit(QWidget* parent) : QLineEdit(parent)
{
    // The edit draws its own frame in the edge margin around the text.
    setFrame(false);
    setTextMargins(kEdge, kEdge, kEdge, kEdge);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
}

QString CPlaceholderEdit::PlaceholderText() const
{
    return m_placeholderText.isEmpty() ? LoadLangString("OrvendPDF", m_placeholderId) : m_placeholderText;
}

// The hint is all the box says of what to type: the box asks for the room to show it whole, and
// a dialog laid out around it grows for a longer language.
QSize CPlaceholderEdit::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    size.setWidth(std::max(size.width(), HintWidth()));
    return size;
}

QSize CPlaceholderEdit::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    size.setWidth(std::max(size.width(), HintWidth()));
    return size;
}

int CPlaceholderEdit::HintWidth() const
{
    return fontMetrics().horizontalAdvance(PlaceholderText()) + 2 * kEdge + 2;
}

bool CPlaceholderEdit::ShowsPlaceholder() const
{
    const QString hint = PlaceholderText();
    const QString trimmed = text().trimmed();
    const QString shown = trimmed.isEmpty() ? hint : trimmed;
    return !hint.isEmpty() && shown == hint;
}

ColorRef CPlaceholderEdit::BottomLineColour() const
{
    return hasFocus() ? kFocusLineColour : kHintColour;
}

void CPlaceholderEdit::paintEvent(QPaintEvent* event)
{
    if (ShowsPlaceholder()) {
        QPainter painter(this);
        const QRect client = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
        painter.fillRect(rect(), Qt::white);
        painter.setFont(font());
        painter.setPen(ColorFromColorRef(kHintColour));
        painter.drawText(client, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, PlaceholderText());
        PaintFrame(painter);
        return;
    }
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    PaintFrame(painter);
}

void CPlaceholderEdit::PaintFrame(QPainter& painter) const
{
    const QRect outer = rect();
    const QRegion edge = QRegion(outer).subtracted(QRegion(outer.adjusted(kEdge, kEdge, -kEdge, -kEdge)));
    painter.setClipRegion(edge);
    painter.fillRect(outer, Qt::white);
    painter.setPen(ColorFromColorRef(BottomLineColour()));
    painter.drawLine(outer.left(), outer.bottom(), outer.right(), outer.bottom());
    painter.setClipping(false);
}

void CPlaceholderEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    update();
}

void CPlaceholderEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The line turns grey at once.
    update();
}
