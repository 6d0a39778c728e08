#include "document/undo/PageUndoSupport.h"

#include "document/undo/IHostedDocument.h"
#include "engine/IPD_PageSnapshot.h"

namespace PageUndo {

IHost* Host(IDocument* document)
{
    auto* own = dynamic_cast<IHostedDocument*>(document);
    return own ? own->Host() : nullptr;
}

OrganizerPtr Organizer(IDocument* document)
{
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    return OrganizerPtr(engine ? engine->GetPageOrganizer() : nullptr);
}

int PageHandle(IDocument* document, int index)
{
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    EngineRef<IPD_Page> page(engine ? engine->GetPage(index) : nullptr);
    return page ? page->GetHandle() : 0;
}

QList<IPD_PageSnapshot*> SnapshotPages(IDocument* document, const QList<int>& pages)
{
    QList<IPD_PageSnapshot*> snapshots;
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    for (int index : pages) {
        const int handle = PageHandle(document, index);
        snapshots.append(handle ? PDSDK_ClonePageHandler(engine, handle) : nullptr);
    }
    return snapshots;
}

void DestroySnapshots(QList<IPD_PageSnapshot*>& snapshots)
{
    for (IPD_PageSnapshot* snapshot : snapshots)
        PDSDK_DestroyPageHandlerClone(snapshot);
    snapshots.clear();
}

QList<int> RestorePages(IDocument* document, const QList<int>& pages, const QList<IPD_PageSnapshot*>& snapshots)
{
    QList<int> restored;
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    for (qsizetype k = 0; k < pages.size() && k < snapshots.size(); ++k) {
        const int handle = PageHandle(document, pages[k]);
        if (handle && snapshots[k] && PDSDK_CopyPageHandler(engine, handle, snapshots[k]) == 0)
            restored.append(pages[k]);
    }
    return restored;
}

QList<int> Range(int first, int count)
{
    QList<int> pages;
    for (int k = 0; k < count; ++k)
        pages.append(first + k);
    return pages;
}

}  // namespace PageUndo
