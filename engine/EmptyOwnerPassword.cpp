#include "engine/EmptyOwnerPassword.h"

#include <exception>

#include "engine/DocumentImpl.h"
#include "engine/PDSDK_Security.h"

// qpdf 11 without the old PointerHolder names.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>

namespace orvend::engine {

bool OwnerPasswordIsEmpty(const std::string& path)
{
    if (path.empty())
        return false;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // Only the trailer and the Encrypt dictionary are read; a damaged file is not rebuilt.
        pdf.setAttemptRecovery(false);
        pdf.processFile(path.c_str(), "");
        return pdf.isEncrypted() && pdf.ownerPasswordMatched();
    } catch (const std::exception&) {
        // Not a file qpdf reads, or the empty password opens nothing.
        return false;
    }
}

}  // namespace orvend::engine

int PDSDK_IsOwnerPasswordEmpty(IPD_Document* document)
{
    orvend::engine::DocumentImpl* impl = orvend::engine::DocumentImpl::From(document);
    if (!impl || !impl->PdfDocument() || !impl->PdfDocument()->crypt)
        return 0;
    return orvend::engine::OwnerPasswordIsEmpty(impl->Path()) ? 1 : 0;
}
