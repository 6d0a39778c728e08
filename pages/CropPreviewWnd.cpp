#include "pages/CropPreviewWnd.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "engine/EngineRef.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_RenderContext.h"

namespace {

constexpr int kAreaInset = 8;
constexpr double kHandleHalf = 4;
const QColor kGround(0x9B, 0x9B, 0x9B);
const QColor kFrame(0, 0, 0xFF);

// Cursors of the handles in HandleRects order, then the whole box.
constexpr Qt::CursorShape kHandleCursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                              Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                              Qt::SizeBDiagCursor, Qt::SizeHorCursor,  Qt::SizeAllCursor};

QRectF Rounded(const QRectF& r)
{
    return QRectF(QPointF(std::round(r.left()), std::round(r.top())),
                  QPointF(std::round(r.right()), std::round(r.bottom())));
}

}  // namespace

CCropPreviewWnd::CCropPreviewWnd(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 150);
}

void CCropPreviewWnd::SetPage(IPD_Page* page)
{
    m_page = page;
    m_image = QImage();
    UpdateMapping();
    PlaceCropRect();
}

void CCropPreviewWnd::SetMargins(const CropMargins& margins)
{
    m_margins = margins;
    PlaceCropRect();
}

void CCropPreviewWnd::UpdateMapping()
{
    if (!m_page || width() <= 2 * kAreaInset || height() <= 2 * kAreaInset) {
        m_mapping = {};
        return;
    }
    const QRectF area = QRectF(rect()).adjusted(kAreaInset, kAreaInset, -kAreaInset, -kAreaInset);
    m_mapping = CropGeometry::CPreviewMapping(m_page->GetPageBox(), m_page->GetRotation(), area);
}

void CCropPreviewWnd::PlaceCropRect()
{
    if (m_mapping.IsValid() && m_page)
        m_cropRect = Rounded(m_mapping.ToPixels(CropGeometry::CropBoxFrom(m_page->GetPageBox(), m_margins)));
    update();
}

QList<QRectF> CCropPreviewWnd::HandleRects() const
{
    const QRectF& r = m_cropRect;
    const double midX = std::floor(r.left() + r.width() / 2);
    const double midY = std::floor(r.top() + r.height() / 2);
    const QPointF points[] = {r.topLeft(),     {midX, r.top()},    r.topRight(),   {r.right(), midY},
                              r.bottomRight(), {midX, r.bottom()}, r.bottomLeft(), {r.left(), midY}};
    QList<QRectF> handles;
    for (const QPointF& p : points)
        handles.append(QRectF(p.x() - kHandleHalf, p.y() - kHandleHalf, 2 * kHandleHalf, 2 * kHandleHalf));
    return handles;
}

int CCropPreviewWnd::HandleAt(const QPointF& point) const
{
    const QList<QRectF> handles = HandleRects();
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i].contains(point))
            return i;
    return m_cropRect.contains(point) ? kWholeBox : -1;
}

void CCropPreviewWnd::SetCursorFor(int handle)
{
    if (handle >= 0 && handle <= kWholeBox)
        setCursor(kHandleCursors[handle]);
    else
        unsetCursor();
}

// The page drawn once per preview size: the engine renders the page box as the mapping shows it.
void CCropPreviewWnd::RenderPage()
{
    const QRectF pageRect = m_mapping.PageRect();
    const int w = int(pageRect.width()), h = int(pageRect.height());
    if (!m_page || !m_mapping.IsValid() || w < 1 || h < 1 || m_page->Parse() != PD_OK)
        return;
    const QPointF origin = m_mapping.ToPixels(0, 0) - pageRect.topLeft();
    const QPointF alongX = m_mapping.ToPixels(1, 0) - pageRect.topLeft() - origin;
    const QPointF alongY = m_mapping.ToPixels(0, 1) - pageRect.topLeft() - origin;
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(float(alongX.x()), float(alongX.y()), float(alongY.x()),
                                                 float(alongY.y()), float(origin.x()), float(origin.y())));
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_ARGB, w, h));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!matrix || !bitmap || !context)
        return;
    bitmap->Clear(0xFFFFFFFF);
    const PD_RenderOptions options;
    if (context->AppendPage(m_page, matrix.get()) != PD_OK || context->Render(bitmap.get(), &options) != PD_OK)
        return;
    m_image = QImage(bitmap->GetBuffer(), w, h, bitmap->GetStride(), QImage::Format_ARGB32_Premultiplied).copy();
}

void CCropPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kGround);
    if (!m_mapping.IsValid())
        return;
    const QRectF pageRect = m_mapping.PageRect();
    painter.fillRect(pageRect, Qt::white);
    if (m_image.isNull())
        RenderPage();
    if (!m_image.isNull())
        painter.drawImage(pageRect.topLeft(), m_image);
    QPen dashed(kFrame, 1, Qt::DashLine);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_cropRect);
    for (const QRectF& handle : HandleRects())
        painter.fillRect(handle, kFrame);
}

void CCropPreviewWnd::resizeEvent(QResizeEvent*)
{
    if (width() == 0 || height() == 0)
        return;
    m_image = QImage();
    UpdateMapping();
    PlaceCropRect();
}

void CCropPreviewWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_lastPoint = event->position();
    m_handle = HandleAt(event->position());
    SetCursorFor(m_handle);
}

void CCropPreviewWnd::DragTo(const QPointF& point)
{
    const QRectF page = m_mapping.PageRect();
    QRectF r = m_cropRect;
    const double x = point.x(), y = point.y();
    switch (m_handle) {
    case 0: r.setLeft(x); r.setTop(y); break;
    case 1: r.setTop(y); break;
    case 2: r.setRight(x); r.setTop(y); break;
    case 3: r.setRight(x); break;
    case 4: r.setRight(x); r.setBottom(y); break;
    case 5: r.setBottom(y); break;
    case 6: r.setLeft(x); r.setBottom(y); break;
    case 7: r.setLeft(x); break;
    case kWholeBox: {
        const QRectF moved = r.translated(point - m_lastPoint);
        if (page.contains(moved))
            r = moved;
        break;
    }
    default: return;
    }
    r = r.normalized();
    r.setLeft(std::max(r.left(), page.left()));
    r.setTop(std::max(r.top(), page.top()));
    r.setRight(std::min(r.right(), page.right()));
    r.setBottom(std::min(r.bottom(), page.bottom()));
    m_cropRect = Rounded(r);
    update();
}

void CCropPreviewWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && m_handle >= 0 && m_mapping.IsValid()) {
        DragTo(event->position());
        m_lastPoint = event->position();
        SetCursorFor(m_handle);
        return;
    }
    m_lastPoint = event->position();
    const int under = HandleAt(event->position());
    if (under >= 0)
        SetCursorFor(under);
    else
        unsetCursor();
}

void CCropPreviewWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    m_handle = -1;
    if (!m_mapping.IsValid())
        return;
    m_margins = m_mapping.MarginsOfPixels(m_cropRect);
    if (m_listener)
        m_listener(m_margins);
}

void CCropPreviewWnd::leaveEvent(QEvent*)
{
    // A drag that leaves the window ends where it is; the margins stay those last read back.
    if (!m_dragging)
        return;
    m_dragging = false;
    m_handle = -1;
}
