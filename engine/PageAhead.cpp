// The page recorded ahead of its viewer (PDSDK_PageAhead.h): DocumentImpl's part.
#include "engine/PDSDK_PageAhead.h"

#include <system_error>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/EngineTypes.h"
#include "engine/UnsavedChanges.h"
#include "engine/ViewerRenderWorkers.h"

namespace orvend::engine {

int DocumentImpl::RecordPageAhead(int pageIndex)
{
    fz_context* ctx = ThreadContext();
    DropPageAhead();
    if (!ctx || !m_doc || pageIndex < 0 || pageIndex >= CountPages())
        return PD_ERROR;
    pdf_page* page = LoadPdfPage(ctx, pageIndex);
    if (!page)
        return PD_ERROR;
    PageRecording recording = RecordPage(ctx, &page->super, nullptr, {m_pageWork});
    fz_drop_page(ctx, &page->super);
    PageDoneWith();  // the recording holds none of them
    if (!recording.list) {
        DropRecording(ctx, recording);  // over its bound or stopped: the viewer records it itself
        return PD_ERROR;
    }
    m_pageAhead = recording;
    m_pageAheadIndex = pageIndex;
    // Starting threads takes the UI thread 0.3-1.7 ms each at start-up; here it is free.
    try {
        m_workersAhead = std::make_unique<ViewerRenderWorkers>(ViewerRenderWorkers::DefaultThreadCount());
    } catch (const std::system_error&) {
        // The viewer starts its own.
    }
    return PD_OK;
}

bool DocumentImpl::TakePageAhead(int pageIndex, PageRecording* recording)
{
    if (m_pageAheadIndex < 0 || pageIndex != m_pageAheadIndex)
        return false;
    fz_context* ctx = ThreadContext();
    if (HasUnsavedChanges(ctx, m_doc)) {
        DropPageAhead();  // recorded from the file, which no longer shows the document
        return false;
    }
    *recording = m_pageAhead;
    m_pageAhead = PageRecording{};
    m_pageAheadIndex = -1;
    return true;
}

std::unique_ptr<ViewerRenderWorkers> DocumentImpl::TakeWorkersAhead()
{
    return std::move(m_workersAhead);
}

void DocumentImpl::DropPageAhead()
{
    m_workersAhead.reset();
    if (m_pageAheadIndex < 0)
        return;
    DropRecording(ThreadContext(), m_pageAhead);
    m_pageAhead = PageRecording{};
    m_pageAheadIndex = -1;
}

}  // namespace orvend::engine

int PDSDK_RecordPageAhead(IPD_Document* document, int pageIndex)
{
    auto* impl = orvend::engine::DocumentImpl::From(document);
    return impl ? impl->RecordPageAhead(pageIndex) : PD_ERROR;
}
