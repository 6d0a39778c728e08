#include "invoice/InvoiceImportJob.h"

CInvoiceImportJob::CInvoiceImportJob(QStringList paths, int pageWidth, QObject* parent)
    : QThread(parent), m_paths(std::move(paths)), m_pageWidth(pageWidth)
{
    qRegisterMetaType<InvoiceRecognition>("InvoiceRecognition");
}

void CInvoiceImportJob::run()
{
    for (int i = 0; i < m_paths.size() && !m_cancel; ++i)
        Q_EMIT FileDone(i, m_paths[i], RecognizeInvoiceFile(m_paths[i], m_pageWidth));
}
