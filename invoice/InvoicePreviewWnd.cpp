#include "invoice/InvoicePreviewWnd.h"

#include <QPainter>
#include <QWheelEvent>

#include "invoice/InvoiceText.h"
#include "services/LangService.h"

namespace {
constexpr int kGap = 20;
}

CInvoicePreviewWnd::CInvoicePreviewWnd(CInvoiceList* list, const CInvoiceDocCache* cache, QWidget* parent)
    : QWidget(parent), m_list(list), m_cache(cache)
{
    connect(m_list, &CInvoiceList::Changed, this, qOverload<>(&QWidget::update));
    connect(m_list, &CInvoiceList::CheckChanged, this, qOverload<>(&QWidget::update));
}

QStringList CInvoicePreviewWnd::ShownPaths() const
{
    std::vector<InvoicePtr> items = m_list->CheckedVisible();
    if (items.empty())
        items = m_list->Visible();
    QStringList paths;
    for (const InvoicePtr& item : items)
        paths << item->GetPath();
    return paths;
}

void CInvoicePreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(247, 247, 247));
    const QStringList paths = ShownPaths();
    if (paths.isEmpty()) {
        painter.setPen(QColor(217, 217, 217));
        painter.drawText(rect(), Qt::AlignCenter, LangText(invoice_text::kNoInvoices));
        return;
    }
    const int width = std::max(40, this->width() - 2 * kGap);
    int y = kGap - m_scroll;
    for (const QString& path : paths) {
        const QImage page = m_cache->FindPage(path);
        const int height = page.isNull() ? width * 7 / 12 : width * page.height() / std::max(1, page.width());
        const QRect frame(kGap, y, width, height);
        if (frame.intersects(rect())) {
            painter.fillRect(frame, Qt::white);
            if (page.isNull())
                painter.drawText(frame, Qt::AlignCenter, LangText(invoice_text::kNoOfdPreview));
            else
                painter.drawImage(frame, page);
            painter.setPen(QColor(218, 218, 218));
            painter.drawRect(frame);
        }
        y += height + kGap;
    }
}

void CInvoicePreviewWnd::wheelEvent(QWheelEvent* event)
{
    m_scroll = std::max(0, m_scroll - event->angleDelta().y());
    update();
    event->accept();
}
