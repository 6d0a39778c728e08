#pragma once
// Owns an engine document for the program: closes it completely and releases it.
#include <memory>

#include "engine/IPD_Document.h"

struct EngineDocumentDeleter {
    void operator()(IPD_Document* document) const
    {
        if (!document)
            return;
        document->Close(0);
        PDSDK_ReleaseDocument(document);
    }
};

using EngineDocumentPtr = std::unique_ptr<IPD_Document, EngineDocumentDeleter>;
