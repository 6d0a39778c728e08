#pragma once
// EngineRef<T>: holds one engine object that its holder received and must give back, and gives it
// back when the holder goes: Release() for every interface that has it, Close(0) and
// PDSDK_ReleaseDocument for a document, PDSDK_DestroyPageHandlerClone for a page snapshot. Program code holds engine
// objects only through it, so that no path leaks one or releases it twice.
//
//     EngineRef<IPD_Page> page(document->GetPage(0));
//     if (!page) return;
//     page->GetWidth();
#include <memory>

#include "engine/IPD_Document.h"
#include "engine/IPD_PageSnapshot.h"

template <typename T>
struct EngineReleaser {
    void operator()(T* object) const
    {
        if (object)
            object->Release();
    }
};

template <>
struct EngineReleaser<IPD_Document> {
    void operator()(IPD_Document* document) const
    {
        if (!document)
            return;
        document->Close(0);
        PDSDK_ReleaseDocument(document);
    }
};

template <>
struct EngineReleaser<IPD_PageSnapshot> {
    void operator()(IPD_PageSnapshot* snapshot) const { PDSDK_DestroyPageHandlerClone(snapshot); }
};

template <typename T>
using EngineRef = std::unique_ptr<T, EngineReleaser<T>>;
