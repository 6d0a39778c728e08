#pragma once
// An OFD invoice as an engine document: the engine's OFD converter writes a PDF into a private
// temporary folder (mode 0700), the engine loads it, and the folder goes with this object. The
// preview renders its first page and the merged export takes its pages like a PDF's.
#include <QString>
#include <QTemporaryDir>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"

class CInvoiceOfdPdf {
public:
    CInvoiceOfdPdf();
    // Converts and loads the package; false when it cannot be converted or has no page.
    bool Open(const QString& ofdPath);
    // The loaded document (owned here); null before a successful Open.
    IPD_Document* Document() const { return m_document.get(); }

private:
    QTemporaryDir m_folder;  // declared first: removed after the document is closed
    EngineRef<IPD_Document> m_document;
};

// Whether the path names an OFD file (".ofd", any case).
bool IsOfdInvoicePath(const QString& path);
