#include "document/undo/PageReplaceUndo.h"

#include "contracts/HostNotices.h"
#include "document/undo/PageUndoSupport.h"

CPageReplaceUndo::~CPageReplaceUndo()
{
    PageUndo::DestroySnapshots(m_newSnapshots);
}

void CPageReplaceUndo::SnapshotAfter()
{
    PageUndo::DestroySnapshots(m_newSnapshots);
    m_newSnapshots = PageUndo::SnapshotPages(m_document, PageUndo::Range(m_first, m_count));
}

void CPageReplaceUndo::CopyIn(const QList<IPD_PageSnapshot*>& snapshots)
{
    const QList<int> restored = PageUndo::RestorePages(m_document, PageUndo::Range(m_first, m_count), snapshots);
    HostNotices::ToObservers(PageUndo::Host(m_document), [&](IDocObserver* o) {
        o->OnAfterReplacePages(m_document, m_first, nullptr, &restored);
    });
}
