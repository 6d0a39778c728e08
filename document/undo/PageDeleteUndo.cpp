#include "document/undo/PageDeleteUndo.h"

#include "contracts/HostNotices.h"
#include "document/undo/PageUndoSupport.h"
#include "engine/EngineRef.h"

CPageDeleteUndo::~CPageDeleteUndo()
{
    PageUndo::DestroySnapshots(m_snapshots);
}

void CPageDeleteUndo::Snapshot()
{
    PageUndo::DestroySnapshots(m_snapshots);
    m_snapshots = PageUndo::SnapshotPages(m_document, PageUndo::Range(m_first, m_count));
}

void CPageDeleteUndo::ReInsert()
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(m_document);
    if (!organizer || m_count <= 0)
        return;
    // Blank 1 × 1 point pages take the places; the snapshots then give them their old state.
    EngineRef<IPD_Document> placeholder(PDSDK_NewDocument());
    if (!placeholder || placeholder->CreateNew(1.0f, 1.0f, m_count) != 0)
        return;
    const int inserted = placeholder->CountPages();
    const QList<int> indices = PageUndo::Range(0, inserted);
    IHost* host = PageUndo::Host(m_document);
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnBeforeInsertPages(m_document, m_first, inserted);
    });
    const int status = organizer->InsertPages(m_first, placeholder.get(), indices.constData(), inserted);
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnAfterInsertPages(m_document, m_first, inserted);
    });
    if (status != 0)
        return;
    const QList<int> restored = PageUndo::RestorePages(m_document, PageUndo::Range(m_first, m_count), m_snapshots);
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnAfterReplacePages(m_document, m_first, placeholder.get(), &restored);
    });
}

void CPageDeleteUndo::RemoveAgain()
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(m_document);
    if (!organizer)
        return;
    IHost* host = PageUndo::Host(m_document);
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnBeforeDeletePages(m_document, m_first, m_count);
    });
    organizer->DeletePages(m_first, m_count);
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnAfterDeletePages(m_document, m_first, m_count);
    });
}
