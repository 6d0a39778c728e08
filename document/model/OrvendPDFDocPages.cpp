// Page-structure edits of the document: each tells every document observer once before and once
// after the engine change, with the edit's own arguments, and hands its undo record to the undo
// manager as the last step.
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "contracts/HostNotices.h"
#include "document/undo/PageDeleteUndo.h"
#include "document/undo/PageInsertUndo.h"
#include "document/undo/PageMoveUndo.h"
#include "document/undo/PageReplaceUndo.h"
#include "document/undo/PageRotateUndo.h"
#include "document/undo/PageUndoSupport.h"

// Checks come first, then the record, the before notice, the engine change, the after notice, and
// the record goes to the undo manager. An empty list returns 0 before any observer hears of it.
int COrvendPDFDoc::MovePages(int position, const QList<int>& pages)
{
    if (pages.isEmpty())
        return 0;
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    // Created only after the last early return: until Add receives it at the end, nothing but this
    // raw pointer holds the record.
    auto* record = new CPageMoveUndo(this, position, pages);
    IHost* host = Host();
    // Observers get the address of the caller's own list, not a copy, so the pointer must not be
    // kept beyond the notice.
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnBeforeMovePages(this, position, &pages); });
    organizer->MovePages(position, pages.constData(), int(pages.size()));
    // The organizer is let go before the after notice, so no observer runs while this edit still
    // holds it. The other edits here keep the same order.
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnAfterMovePages(this, position, &pages); });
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
    // Observers and the undo record learn only the position and this count, not the source: three
    // source pages at position 2 are announced as (2, 3).
    const int count = int(sourcePages.size());
    auto* record = new CPageInsertUndo(this, position, count);
    IHost* host = Host();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnBeforeInsertPages(this, position, count); });
    organizer->InsertPages(position, source, sourcePages.constData(), count);
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnAfterInsertPages(this, position, count); });
    // Taken after the insert, because the new pages are not in the document before it, and ahead
    // of Add, so that the undo manager receives a filled record.
    record->Snapshot();
    GetUndoManager()->Add(record);
    return 1;
}

int COrvendPDFDoc::ExtractPages(const QList<int>& pages, IPD_Document* target)
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    // Tested after the organizer, so an empty list counts as success (1) when there is an
    // organizer and gives 0 when there is none. Moving, inserting and replacing return 0 for an
    // empty list.
    if (pages.isEmpty())
        return 1;
    IHost* host = Host();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnBeforeExtractPages(this, &pages, target); });
    organizer->ExtractPages(pages.constData(), int(pages.size()), target);
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnAfterExtractPages(this, &pages, target); });
    return 1;
}

int COrvendPDFDoc::DeletePages(int first, int count)
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    auto* record = new CPageDeleteUndo(this, first, count);
    // Has to run before the engine deletes the pages, while they can still be read from the
    // document.
    record->Snapshot();
    IHost* host = Host();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnBeforeDeletePages(this, first, count); });
    organizer->DeletePages(first, count);
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnAfterDeletePages(this, first, count); });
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
    // The length of sourcePages serves as both counts of the engine call, so pages are exchanged
    // one for one: three source pages at position 4 become ReplacePages(4, 3, source, pages, 3).
    const int count = int(sourcePages.size());
    auto* record = new CPageReplaceUndo(this, position, count);
    // The record needs both states: this one before the engine call, while the old pages are still
    // there, and SnapshotAfter once the new ones have taken their place.
    record->Snapshot();
    IHost* host = Host();
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnBeforeReplacePages(this, position, source, &sourcePages);
    });
    organizer->ReplacePages(position, count, source, sourcePages.constData(), count);
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnAfterReplacePages(this, position, source, &sourcePages);
    });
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
    // The old rotation must be read before SetPageRotation overwrites it. The page reference lives
    // only for this if statement, so it is gone before the observers and the organizer get to
    // work.
    if (EngineRef<IPD_Page> enginePage{m_engine->GetPage(page)})
        record->SetOldRotation(enginePage->GetRotation());
    IHost* host = Host();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnBeforeRotatePage(this, page, rotation); });
    organizer->SetPageRotation(page, rotation);
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnAfterRotatePage(this, page, rotation); });
    GetUndoManager()->Add(record);
    return 1;
}

// A null box means that box is left alone. With both null the engine gets no box, yet both notices
// still go out and the result is 1.
int COrvendPDFDoc::SetPageBoxes(int page, const FloatRect* firstBox, const FloatRect* secondBox)
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(this);
    if (!organizer)
        return 0;
    // Stands in for a missing box in the notices, so observers always get two rectangles and
    // cannot tell a null box from a default one. The references below may bind to it, so it has to
    // outlive the after notice.
    const FloatRect none;
    const FloatRect& first = firstBox ? *firstBox : none;
    const FloatRect& second = secondBox ? *secondBox : none;
    IHost* host = Host();
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnBeforeSetPageBoxes(this, page, first, second);
    });
    if (firstBox)
        organizer->SetPageBox9(page, *firstBox);
    if (secondBox)
        organizer->SetCropBox(page, *secondBox);
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnAfterSetPageBoxes(this, page, first, second); });
    return 1;
}
