#pragma once
// Recognises a list of files on a worker thread, one after the other, with progress and a
// cancel flag read between files. Results reach the UI thread as queued signals.
#include <QStringList>
#include <QThread>

#include <atomic>

#include "invoice/InvoiceRecognizer.h"

class CInvoiceImportJob : public QThread {
    Q_OBJECT
public:
    CInvoiceImportJob(QStringList paths, int pageWidth, QObject* parent = nullptr);
    void Cancel() { m_cancel = true; }

Q_SIGNALS:
    void FileDone(int index, const QString& path, const InvoiceRecognition& result);

protected:
    void run() override;

private:
    QStringList m_paths;
    int m_pageWidth;
    std::atomic<bool> m_cancel{false};
};
