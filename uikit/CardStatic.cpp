/*
 * Paints a rounded card with icon, title and optional second line, and works out the height its
 * texts need. Setters store a value and schedule a repaint, but don't resize the card. Measuring
 * and painting share ExtraHeightFor, so the height an owner gets from HeightFor matches where the
 * texts are then drawn.
 */
#include "uikit/CardStatic.h"

#include <QFontMetrics>
#include <QPainter>

#include "uikit/GdiShapes.h"
#include "uikit/PdfIcon.h"

CCardStatic::CCardStatic(QWidget* parent) : QWidget(parent)
{
}

void CCardStatic::SetIcon(const QString& path)
{
    m_icon = LoadPdfIconBitmap(path, 0, 24, 24);
    update();
}

void CCardStatic::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void CCardStatic::SetTitle(const QString& title)
{
    m_title = title;
    update();
}

void CCardStatic::SetSecondLine(const QString& line)
{
    m_secondLine = line;
    update();
}

void CCardStatic::SetTitleFont(const QFont* font)
{
    // The font is copied, so the caller's object need not outlive the call; null goes back to the
    // widget's own font.
    m_titleFont = font ? std::optional<QFont>(*font) : std::nullopt;
    update();
}

void CCardStatic::SetGroundColor(ColorRef ground)
{
    m_ground = ground;
    update();
}

void CCardStatic::SetFaceColors(ColorRef hover, ColorRef normal, ColorRef selected)
{
    m_faceHover = hover;
    m_faceNormal = normal;
    m_faceSelected = selected;
    update();
}

QRect CCardStatic::TitleRect(const QRect& c, int x, bool hasSecondLine)
{
    // Without a second line the 8 pixels cut from the bottom lift the title by 4: in a card 48
    // high it is centred on 20, not 24.
    const int bottom = c.top() + c.height() - (hasSecondLine ? 0 : 8);
    return QRect(x, c.top(), c.left() + c.width() - 8 - x, bottom - c.top());
}

QRect CCardStatic::SecondLineRect(const QRect& c, int x)
{
    const int top = c.top() + c.height() / 2;
    return QRect(x, top, c.left() + c.width() - 8 - x, c.top() + c.height() - top);
}

int CCardStatic::ExtraHeightFor(int width) const
{
    if (m_secondLine.isEmpty())
        return 0;
    const QFontMetrics metrics(SecondLineFont());
    const int room = width - 8 - TextLeft();
    // The rectangle is tall enough that the height is set by the wrapping alone, and at least 1
    // wide so that a very narrow card still gives a valid one.
    const int wrapped = metrics.boundingRect(QRect(0, 0, std::max(room, 1), 1 << 16), Qt::TextWordWrap, m_secondLine).height();
    return std::max(0, wrapped - metrics.height());
}

int CCardStatic::HeightFor(int width, int least) const
{
    const int title = QFontMetrics(TitleFont()).height();
    if (m_secondLine.isEmpty())
        return std::max(least, title + 8);
    // The title is centred in the card less the wrapped lines, the second line's first line
    // sits on that part's bottom: they meet when the part is the title and two lines high.
    return std::max(least, title + 2 * QFontMetrics(SecondLineFont()).height()) + ExtraHeightFor(width);
}

// The card's rectangle less the wrapped lines, so the title and the first line of the second
// line sit where they sit in a card of one line.
QRect CCardStatic::TitleRoom() const
{
    const QRect c = rect().adjusted(0, 0, 0, -ExtraHeightFor(width()));
    return TitleRect(c, TextLeft(), !m_secondLine.isEmpty());
}

QRect CCardStatic::SecondLineRoom() const
{
    const QRect c = rect().adjusted(0, 0, 0, -ExtraHeightFor(width()));
    // The top comes from the shortened card, the bottom from the whole one. At height 65 with 15
    // extra, the room runs from 25 to 65, and two bottom-aligned lines of 15 start at 35, just
    // below the title.
    return SecondLineRect(c, TextLeft()).adjusted(0, 0, 0, rect().bottom() - c.bottom());
}

int CCardStatic::TitleWidthNeeded() const
{
    return TextLeft() + QFontMetrics(TitleFont()).horizontalAdvance(ShownTitle()) + 8;
}

void CCardStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect c = rect();
    // The ground goes first because it stays visible in the corners outside the rounded face.
    painter.fillRect(c, ColorFromColorRef(m_ground));
    const QColor face = ColorFromColorRef(m_selected ? m_faceSelected : (m_hover ? m_faceHover : m_faceNormal));
    GdiShapes::FillRoundRegion(painter, c, 6, 6, face);
    GdiShapes::OutlineRoundRect(painter, c, 6, 6, face, 1);

    // The icon is centred in the whole card, wrapped lines included, unlike the title.
    if (!m_icon.isNull())
        painter.drawImage(QPoint(12, c.top() + (c.height() - m_icon.height()) / 2), m_icon);

    painter.setFont(TitleFont());
    painter.setPen(ColorFromColorRef(0x606060));
    painter.drawText(TitleRoom(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownTitle());
    if (!m_secondLine.isEmpty()) {
        painter.setFont(SecondLineFont());
        painter.setPen(ColorFromColorRef(0xA8A8A8));
        painter.drawText(SecondLineRoom(), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, m_secondLine);
    }
}

void CCardStatic::enterEvent(QEnterEvent*)
{
    if (!m_hover) {
        m_hover = true;
        update();
    }
}

void CCardStatic::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}
