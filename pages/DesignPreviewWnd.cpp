#include "pages/DesignPreviewWnd.h"

#include <QPainter>

#include "engine/IPD_PageDesign.h"
#include "engine/PDSDK.h"
#include "pages/DesignSampleHelpers.h"

CDesignPreviewWnd::CDesignPreviewWnd(IPD_PageDesign* design, int kind, QWidget* parent)
    : QWidget(parent), m_design(design), m_kind(kind)
{
    setMinimumSize(240, 320);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CDesignPreviewWnd::~CDesignPreviewWnd() = default;

void CDesignPreviewWnd::ReleasePage()
{
    m_page.reset();
}

void CDesignPreviewWnd::SetPage(int pageIndex)
{
    if (pageIndex == m_pageIndex && m_page)
        return;
    m_pageIndex = pageIndex;
    m_page.reset(m_design ? m_design->NewPreviewPage(pageIndex) : nullptr);
    m_stamped = false;
    if (m_page)
        m_page->Parse();
}

bool CDesignPreviewWnd::IsPageInRange() const
{
    int first = -1, last = -1, odd = 0, even = 0;
    if (!m_design)
        return false;
    m_design->GetRange(m_kind, &first, &last, &odd, &even);
    if (!(first == -1 && last == -1) && (m_pageIndex < first || m_pageIndex > last))
        return false;
    const int n = m_pageIndex + 1;
    return (odd && even) || (even && n % 2 == 0) || (odd && n % 2 == 1);
}

bool CDesignPreviewWnd::HasContent() const
{
    switch (m_kind) {
    case PD_DESIGN_WATERMARK: return m_design->GetSourceText() || m_design->GetSourceFile(1);
    case PD_DESIGN_BACKGROUND:
        return m_design->GetSourceFile(0) ||
            (m_design->GetSourceType(0) == PD_SOURCE_COLOR && m_design->GetColor(0) != -1);
    case PD_DESIGN_BATES:
        if (m_design->GetBatesStart() < 0 || m_design->GetBatesDigits() <= 0)
            return false;
        [[fallthrough]];
    default:
        for (const char* text : {m_design->GetHeaderLeft(m_kind), m_design->GetHeaderCenter(m_kind),
                                 m_design->GetHeaderRight(m_kind), m_design->GetFooterLeft(m_kind),
                                 m_design->GetFooterCenter(m_kind), m_design->GetFooterRight(m_kind)})
            if (text && *text)
                return true;
        return false;
    }
}

void CDesignPreviewWnd::Refresh(int reapply)
{
    if (reapply && m_design && m_page && IsPageInRange()) {
        if (m_stamped || m_replacesExisting)
            m_design->Remove(m_page.get(), m_kind);
        m_stamped = false;
        if (HasContent() && m_design->Apply(m_page.get(), m_pageIndex, m_kind) == 0) {
            m_page->UpdateContent();
            m_stamped = true;
        }
    }
    update();
}

void CDesignPreviewWnd::SetHeaderGuide(float left, float right, float top)
{
    m_headerGuide = true;
    m_header[0] = left;
    m_header[1] = right;
    m_header[2] = top;
}

void CDesignPreviewWnd::SetFooterGuide(float left, float right, float bottom)
{
    m_footerGuide = true;
    m_footer[0] = left;
    m_footer[1] = right;
    m_footer[2] = bottom;
}

QImage CDesignPreviewWnd::Render(const QSize& size)
{
    if (!m_page || size.isEmpty())
        return {};
    return RenderEnginePage(m_page.get(), QRect(QPoint(0, 0), size), size);
}

void CDesignPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    if (!m_page)
        return;
    // The page keeps its proportions inside the window.
    const float w = m_page->GetWidth(), h = m_page->GetHeight();
    if (w <= 0 || h <= 0)
        return;
    const float scale = qMin(width() / w, height() / h);
    const QSize size(qMax(1, int(w * scale)), qMax(1, int(h * scale)));
    const QPoint origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    m_picture = Render(size);
    painter.drawImage(origin, m_picture);
    QPen pen(QColor(0xC0, 0x8F, 0xFF), 1, Qt::DotLine);
    painter.setPen(pen);
    const QRect page(origin, size);
    if (m_headerGuide) {
        painter.drawLine(int(page.left() + m_header[0] * scale), page.top(), int(page.left() + m_header[0] * scale),
                         page.bottom());
        painter.drawLine(int(page.right() - m_header[1] * scale), page.top(), int(page.right() - m_header[1] * scale),
                         page.bottom());
        painter.drawLine(page.left(), int(page.top() + m_header[2] * scale), page.right(),
                         int(page.top() + m_header[2] * scale));
    }
    if (m_footerGuide)
        painter.drawLine(page.left(), int(page.bottom() - m_footer[2] * scale), page.right(),
                         int(page.bottom() - m_footer[2] * scale));
}
