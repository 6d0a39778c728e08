#include "invoice/InvoiceDocCache.h"

void CInvoiceDocCache::Put(const QString& path, const QImage& page)
{
    m_pages.insert(path, page);
}

QImage CInvoiceDocCache::FindPage(const QString& path) const
{
    return m_pages.value(path);
}

void CInvoiceDocCache::Release(const QString& path)
{
    m_pages.remove(path);
}
