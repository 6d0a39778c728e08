#include "invoice/InvoiceOfdPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/IPD_OfdConverter.h"

CInvoiceOfdPdf::CInvoiceOfdPdf() : m_folder(QDir::tempPath() + QStringLiteral("/orvend-invoice-XXXXXX")) {}

bool CInvoiceOfdPdf::Open(const QString& ofdPath)
{
    m_document.reset();
    if (!m_folder.isValid())
        return false;
    const QString pdf = m_folder.filePath(QStringLiteral("invoice.pdf"));
    QFile::remove(pdf);
    EngineRef<IPD_OfdConverter> converter(PDSDK_NewOfdConverter());
    if (!converter ||
        converter->Convert(QFile::encodeName(ofdPath).constData(), QFile::encodeName(pdf).constData()) != PD_OFD_OK)
        return false;
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(QFile::encodeName(pdf).constData(), 0) != PD_LOAD_OK || document->CountPages() < 1)
        return false;
    m_document = std::move(document);
    return true;
}

bool IsOfdInvoicePath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("ofd"), Qt::CaseInsensitive) == 0;
}
