// Page-structure edits of the document: each tells every document observer once before and once
// after the engine change, with the edit's own arguments, and hands its undo record to the undo
// manager as the last step.
#include "app/Host.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/undo/PageDeleteUndo.h"
#include "document/undo/PageInsertUndo.h"
#include "document/undo/PageMoveUndo.h"
#include "document/undo/PageReplaceUndo.h"
#include "document/undo/PageRotateUndo.h"
#include "document/undo/PageUndoSupport.h"

int COrvendPDFDoc::MovePages(int position, const QList<int>& pages)
{
    if (pages.isEmpty())
        return 0;
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    auto* record = new CPageMoveUndo(this, position, pages);
    CHost* host = Host();
    if (host)
        host->FireBeforeMovePages(this, position, &pages);
    organizer->MovePages(position, pages.constData(), int(pages.size()));
    organizer.reset();
    if (host)
        host->FireAfterMovePages(this, position, &pages);
    GetUndoManager()->Add(record);
    return 1;
}

int COrvendPDFDoc::InsertPages(int position, IPD_Document* source, const QList<int>& sourcePages)
{
    if (sourcePages.isEmpty())
        return 0;
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    const int count = int(sourcePages.size());
    auto* record = new CPageInsertUndo(this, position, count);
    CHost* host = Host();
    if (host)
        host->FireBeforeInsertPages(this, position, count);
    organizer->InsertPages(position, source, sourcePages.constData(), count);
    organizer.reset();
    if (host)
        host->FireAfterInsertPages(this, position, count);
    record->Snapshot();
    GetUndoManager()->Add(record);
    return 1;
}

int COrvendPDFDoc::ExtractPages(const QList<int>& pages, IPD_Document* target)
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    if (pages.isEmpty())
        return 1;
    CHost* host = Host();
    if (host)
        host->FireBeforeExtractPages(this, &pages, target);
    organizer->ExtractPages(pages.constData(), int(pages.size()), target);
    organizer.reset();
    if (host)
        host->FireAfterExtractPages(this, &pages, target);
    return 1;
}

int COrvendPDFDoc::DeletePages(int first, int count)
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    auto* record = new CPageDeleteUndo(this, first, count);
    record->Snapshot();
    CHost* host = Host();
    if (host)
        host->FireBeforeDeletePages(this, first, count);
    organizer->DeletePages(first, count);
    organizer.reset();
    if (host)
        host->FireAfterDeletePages(this, first, count);
    GetUndoManager()->Add(record);
    return 1;
}

int COrvendPDFDoc::ReplacePages(int position, IPD_Document* source, const QList<int>& sourcePages)
{
    if (sourcePages.isEmpty())
        return 0;
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    const int count = int(sourcePages.size());
    auto* record = new CPageReplaceUndo(this, position, count);
    record->Snapshot();
    CHost* host = Host();
    if (host)
        host->FireBeforeReplacePages(this, position, source, &sourcePages);
    organizer->ReplacePages(position, count, source, sourcePages.constData(), count);
    organizer.reset();
    if (host)
        host->FireAfterReplacePages(this, position, source, &sourcePages);
    record->SnapshotAfter();
    GetUndoManager()->Add(record);
    return 1;
}

int COrvendPDFDoc::RotatePage(int page, int rotation)
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    auto* record = new CPageRotateUndo(this, page, rotation);
    if (EngineRef<IPD_Page> enginePage{m_engine->GetPage(page)})
        record->SetOldRotation(enginePage->GetRotation());
    CHost* host = Host();
    if (host)
        host->FireBeforeRotatePage(this, page, rotation);
    organizer->SetPageRotation(page, rotation);
    organizer.reset();
    if (host)
        host->FireAfterRotatePage(this, page, rotation);
    GetUndoManager()->Add(record);
    return 1;
}

int COrvendPDFDoc::SetPageBoxes(int page, const FloatRect* firstBox, const FloatRect* secondBox)
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    const FloatRect none;
    const FloatRect& first = firstBox ? *firstBox : none;
    const FloatRect& second = secondBox ? *secondBox : none;
    CHost* host = Host();
    if (host)
        host->FireBeforeSetPageBoxes(this, page, first, second);
    if (firstBox)
        organizer->SetPageBox9(page, *firstBox);
    if (secondBox)
        organizer->SetCropBox(page, *secondBox);
    organizer.reset();
    if (host)
        host->FireAfterSetPageBoxes(this, page, first, second);
    return 1;
}
