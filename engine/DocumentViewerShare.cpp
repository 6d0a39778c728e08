// What the viewers of one document share: DocumentImpl's part (DocumentImpl::ViewerRecorder,
// DocumentImpl::ViewerWorkers, DocumentImpl::ViewerFarSizes).
#include "engine/DocumentImpl.h"
#include "engine/ViewerPageRecorder.h"
#include "engine/ViewerPageSizeWorker.h"
#include "engine/ViewerRenderWorkers.h"

namespace orvend::engine {

std::shared_ptr<ViewerPageRecorder> DocumentImpl::ViewerRecorder()
{
    // A second viewer of the document (the thumbnail strip beside the page view) records from the
    // same handle of the file: parsing it once more per viewer would hold its cross-reference
    // table and page tree twice over for the same pages.
    std::shared_ptr<ViewerPageRecorder> recorder = m_viewerRecorder.lock();
    if (recorder && recorder->StillShows(this))
        return recorder;
    recorder = ViewerPageRecorder::Start(this);
    m_viewerRecorder = recorder;
    return recorder;
}

std::shared_ptr<ViewerRenderWorkers> DocumentImpl::ViewerWorkers()
{
    std::shared_ptr<ViewerRenderWorkers> workers = m_viewerWorkers.lock();
    if (workers)
        return workers;
    // The first viewer finds the threads started with the page recorded ahead, when there are.
    workers = TakeWorkersAhead();
    if (!workers)
        workers = std::make_shared<ViewerRenderWorkers>(ViewerRenderWorkers::DefaultThreadCount());
    m_viewerWorkers = workers;
    return workers;
}

std::shared_ptr<ViewerPageSizeWorker> DocumentImpl::ViewerFarSizes(int count)
{
    // Both viewers read the far page sizes right after their first view: one handle of the file
    // walks the page tree for both.
    std::shared_ptr<ViewerPageSizeWorker> worker = m_viewerFarSizes.lock();
    if (worker && worker->Reads(m_doc, count))
        return worker;
    worker = ViewerPageSizeWorker::Start(m_doc, count);
    m_viewerFarSizes = worker;
    return worker;
}

}  // namespace orvend::engine
