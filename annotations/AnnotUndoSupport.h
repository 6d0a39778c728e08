#pragma once
// Undo records of annotation changes, made for the page an annotation is on and handed to its
// document's undo manager.
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IUndoItem.h"
#include "contracts/IUndoManager.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_Page.h"

namespace AnnotUndo {

// A new record of the type for the annotation (and its popup) on the page; null without a
// document or an engine page.
template <typename Record>
Record* Make(IPage* page, IPD_Annot* annot, IPD_Annot* popup = nullptr)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    IPD_Page* enginePage = page ? page->GetEnginePage() : nullptr;
    if (!document || !enginePage || !annot)
        return nullptr;
    return new Record(document, page->GetIndex(), enginePage->GetHandle(), annot->GetHandle(),
                      popup ? popup->GetHandle() : 0);
}

// Hands the record to the undo manager of the page's document (released when there is none).
inline void Add(IPage* page, IUndoItem* record)
{
    if (!record)
        return;
    IDocument* document = page ? page->GetDocument() : nullptr;
    IUndoManager* undo = document ? document->GetUndoManager() : nullptr;
    if (undo)
        undo->Add(record);
    else
        record->Release();
}

}  // namespace AnnotUndo
