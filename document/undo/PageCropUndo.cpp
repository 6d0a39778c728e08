/*
 * Holds page snapshots taken before and after a change of page boxes and copies a set back into
 * the engine's pages, telling the document observers before each page and once at the end.
 */
#include "document/undo/PageCropUndo.h"

#include "contracts/HostNotices.h"
#include "document/undo/PageUndoSupport.h"
#include "engine/IPD_PageSnapshot.h"

CPageCropUndo::~CPageCropUndo()
{
    PageUndo::DestroySnapshots(m_newSnapshots);
}

void CPageCropUndo::Snapshot()
{
    // Frees an earlier set, so a repeated call does not leak it.
    PageUndo::DestroySnapshots(m_snapshots);
    m_snapshots = PageUndo::SnapshotPages(m_document, m_pages);
}

void CPageCropUndo::SnapshotAfter()
{
    PageUndo::DestroySnapshots(m_newSnapshots);
    m_newSnapshots = PageUndo::SnapshotPages(m_document, m_pages);
}

void CPageCropUndo::CopyIn(const QList<IPD_PageSnapshot*>& snapshots)
{
    if (snapshots.isEmpty() || !m_document)
        return;
    IHost* host = PageUndo::Host(m_document);
    IPD_Document* engine = m_document->GetEngineDocument();
    const FloatRect none;
    // Snapshots pair with m_pages by position, up to the shorter list; a page with handle 0 is
    // skipped without a notice.
    for (qsizetype i = 0; i < snapshots.size() && i < m_pages.size(); ++i) {
        const int handle = PageUndo::PageHandle(m_document, m_pages[i]);
        if (!handle)
            continue;
        HostNotices::ToObservers(host, [&](IDocObserver* o) {
            o->OnBeforeSetPageBoxes(m_document, m_pages[i], none, none);
        });
        PDSDK_CopyPageHandler(engine, handle, snapshots[i]);
    }
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnAfterSetPageBoxes(m_document, -1, none, none);
    });
}
