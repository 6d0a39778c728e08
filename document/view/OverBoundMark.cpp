/*
 * Draws a frame along the page's edges and a word-wrapped text box over it, clipped to the part of
 * the page inside the client area, and leaves the caller's painter state as it was.
 */
#include "document/view/OverBoundMark.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include "services/LangService.h"

namespace {
constexpr int kPadding = 10;
constexpr int kMaxTextWidth = 360;
const QColor kFrameColour(0xC8, 0x82, 0x00);
const QColor kBoxColour(0xFF, 0xF4, 0xCE);
const QColor kTextColour(0x40, 0x30, 0x00);
}  // namespace

QString PageOverBoundText()
{
    return LoadLangString("OrvendPDF", kPageOverBoundTextId);
}

void DrawOverBoundMark(QPainter* painter, const QRect& pageRect, const QRect& client)
{
    const QRect shown = pageRect.intersected(client);
    if (!painter || shown.width() < 4 || shown.height() < 4)
        return;
    painter->save();
    painter->setClipRect(shown);
    painter->setPen(QPen(kFrameColour, 3));
    painter->setBrush(Qt::NoBrush);
    // The frame follows the page's own edges, so a side scrolled out of the client area is clipped
    // away.
    painter->drawRect(pageRect.adjusted(1, 1, -2, -2));

    // The box adds two paddings to the text and the other two stay free beside it: 200 visible
    // pixels leave 160 for text, and 40 or fewer get the frame alone.
    const int textWidth = std::min(kMaxTextWidth, shown.width() - 4 * kPadding);
    if (textWidth > 0) {
        const QString text = PageOverBoundText();
        const QFontMetrics metrics(painter->font());
        const QRect textRect = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text);
        QRect box(0, 0, textRect.width() + 2 * kPadding, textRect.height() + 2 * kPadding);
        box.moveCenter(shown.center());
        painter->setPen(QPen(kFrameColour, 1));
        painter->setBrush(kBoxColour);
        painter->drawRect(box);
        painter->setPen(kTextColour);
        painter->drawText(box.adjusted(kPadding, kPadding, -kPadding, -kPadding), Qt::AlignCenter | Qt::TextWordWrap,
                          text);
    }
    painter->restore();
}
