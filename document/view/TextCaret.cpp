/*
 * Blinks by flipping m_shown on each timer tick and repainting the band around the line; the line
 * itself appears when the view's paint calls Draw. The page is held as a bare pointer that both a
 * tick and Hide use, so Hide must run before the page is destroyed.
 */
#include "document/view/TextCaret.h"

#include "contracts/IPage.h"
#include "contracts/IPageView.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

CTextCaret::CTextCaret()
{
    m_blink.setInterval(kBlinkMs);
    QObject::connect(&m_blink, &QTimer::timeout, [this] { Toggle(); });
}

void CTextCaret::Show(IPage* page, const PointF& from, const PointF& to)
{
    // Comes before the new points are stored, because the repaint that erases the old caret is
    // worked out from the old ones.
    Hide();
    m_page = page;
    m_from = from;
    m_to = to;
    IPageView* view = page ? page->GetView() : nullptr;
    QWidget* window = view ? view->GetWindow() : nullptr;
    if (!window)
        return;
    m_shown = true;
    window->update(ToggleRect());
    m_blink.start();
}

void CTextCaret::Hide()
{
    m_blink.stop();
    if (m_shown)
        Toggle();
    m_shown = false;
}

bool CTextCaret::LineInView(QPoint* a, QPoint* b) const
{
    if (!m_page)
        return false;
    m_page->PageToDevicePoint(m_from, a);
    m_page->PageToDevicePoint(m_to, b);
    return true;
}

void CTextCaret::Draw(QPainter* painter)
{
    QPoint a, b;
    if (!painter || !m_shown || !LineInView(&a, &b))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Qt::black, 1));
    painter->drawLine(a, b);
    painter->restore();
}

QRect CTextCaret::ToggleRect() const
{
    QPoint a, b;
    if (!LineInView(&a, &b))
        return QRect();
    // The band from one pixel left to one pixel right of the line, one pixel beyond each end.
    return QRect(QPoint(std::min(a.x(), b.x()) - 1, std::min(a.y(), b.y()) - 1),
                 QPoint(std::max(a.x(), b.x()) + 1, std::max(a.y(), b.y()) + 1));
}

void CTextCaret::Toggle()
{
    m_shown = !m_shown;
    IPageView* view = m_page ? m_page->GetView() : nullptr;
    // QRect's right() is the last pixel inside, hence the + 1: a vertical line at x = 10 has a
    // band of 9 to 11 and passes 9 and 12.
    if (view)
        view->InvalidateRect(ToggleRect().left(), ToggleRect().top(), ToggleRect().right() + 1,
                             ToggleRect().bottom() + 1);
}
