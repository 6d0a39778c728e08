#pragma once
// The first pages of the listed invoices (only the checked ones while any is checked), stacked
// with 20-pixel gaps. The pages come from the document cache, rendered on the import's worker,
// so painting never renders.
#include <QWidget>

#include "invoice/InvoiceDocCache.h"
#include "invoice/InvoiceList.h"

class CInvoicePreviewWnd : public QWidget {
    Q_OBJECT
public:
    CInvoicePreviewWnd(CInvoiceList* list, const CInvoiceDocCache* cache, QWidget* parent = nullptr);
    // The paths whose pages show, in order.
    QStringList ShownPaths() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CInvoiceList* m_list;
    const CInvoiceDocCache* m_cache;
    int m_scroll = 0;
};
