// What the viewers of one document share: DocumentImpl's part (DocumentImpl::ViewerRecorder,
// DocumentImpl::ViewerWorkers).
#include "engine/DocumentImpl.h"
#include "engine/ViewerPageRecorder.h"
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

}  // namespace orvend::engine
