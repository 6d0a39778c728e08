#include "uikit/CardStatic.h"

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
    const int bottom = c.top() + c.height() - (hasSecondLine ? 0 : 8);
    return QRect(x, c.top(), c.left() + c.width() - 8 - x, bottom - c.top());
}

QRect CCardStatic::SecondLineRect(const QRect& c, int x)
{
    const int top = c.top() + c.height() / 2;
    return QRect(x, top, c.left() + c.width() - 8 - x, c.top() + c.height() - top);
}

void CCardStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect c = rect();
    painter.fillRect(c, ColorFromColorRef(m_ground));
    const QColor face = ColorFromColorRef(m_selected ? m_faceSelected : (m_hover ? m_faceHover : m_faceNormal));
    GdiShapes::FillRoundRegion(painter, c, 6, 6, face);
    GdiShapes::OutlineRoundRect(painter, c, 6, 6, face, 1);

    int x = 12;
    if (!m_icon.isNull()) {
        painter.drawImage(QPoint(12, c.top() + (c.height() - m_icon.height()) / 2), m_icon);
        x = 12 + m_icon.width() + 2;
    }

    const bool hasSecondLine = !m_secondLine.isEmpty();
    const QString title = m_title.isEmpty() ? windowTitle() : m_title;
    if (m_titleFont) {
        painter.setFont(*m_titleFont);
    }
    painter.setPen(ColorFromColorRef(0x606060));
    painter.drawText(TitleRect(c, x, hasSecondLine), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    if (hasSecondLine) {
        painter.setFont(m_secondLineFont ? *m_secondLineFont : font());
        painter.setPen(ColorFromColorRef(0xA8A8A8));
        painter.drawText(SecondLineRect(c, x), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, m_secondLine);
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
