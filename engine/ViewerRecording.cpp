#include "engine/ViewerRecording.h"

#include <algorithm>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/IPD_ViewerHost.h"
#include "engine/PageImpl.h"
#include "engine/ViewerPageRecorder.h"

namespace orvend::engine {

ViewerRecording::ViewerRecording(const ViewerPlacement& place, ViewerAnnotChanges& annots)
    : m_place(place), m_annots(annots)
{
}

ViewerRecording::~ViewerRecording()
{
    Stop();  // stops the page being recorded for this viewer alone
    m_contents.Clear();
}

void ViewerRecording::Start(IPD_Document* document)
{
    Stop();
    m_unreadOffThread.clear();
    Open(document);
}

void ViewerRecording::Resume()
{
    if (m_host && !m_recorder)
        Open(m_host->GetDocument());
    m_unreadOffThread.clear();
}

void ViewerRecording::Open(IPD_Document* document)
{
    DocumentImpl* impl = DocumentImpl::From(document);
    m_recorder = impl ? impl->ViewerRecorder() : nullptr;
    if (!m_recorder)
        return;
    m_lane = m_recorder->OpenLane(m_place.LaneRank());
    m_recorder->SetOnRecorded(m_onRecorded, m_lane);
}

void ViewerRecording::Stop()
{
    if (m_recorder)
        m_recorder->CloseLane(m_lane);
    m_recorder.reset();
    m_asks.clear();
}

void ViewerRecording::SetOnRecorded(std::function<void()> onRecorded)
{
    m_onRecorded = std::move(onRecorded);
    if (m_recorder)
        m_recorder->SetOnRecorded(m_onRecorded, m_lane);
}

void ViewerRecording::RecordAhead(int page)
{
    // Until its window is on screen the view has no size, and nothing is laid out or drawn; the
    // page it is sent to meanwhile is recorded at once (recording does not depend on the size), so
    // the first step hands out its pieces at once instead of waiting for the recording.
    if (!m_recorder || m_place.thumbnails || (m_place.clientWidth > 0 && m_place.clientHeight > 0) || page < 0 ||
        page >= static_cast<int>(m_place.Pages().size()) || m_contents.Has(page))
        return;
    // The page is loaded here first, as the first step would load it: loading makes the
    // appearances of annotations that have none, and MuPDF 1.21 keeps the standard fonts they use
    // in a cache shared by every thread without a lock, so the recorder's loading of the page must
    // not run alongside this one (two threads making one font leave one of them behind).
    IPD_Page* enginePage = m_host->GetPage(page);
    if (enginePage && !TakePageAhead(page, enginePage) && RecordsOffThread(page, enginePage))
        m_recorder->Ask({page}, m_lane);
}

bool ViewerRecording::TakePageAhead(int page, IPD_Page* enginePage)
{
    // Thumbnails leave it to the page view, which shows the page at once.
    DocumentImpl* document = DocumentImpl::From(m_host->GetDocument());
    PageRecording recording;
    if (m_place.thumbnails || !document || !enginePage || !document->TakePageAhead(page, &recording))
        return false;
    if (!m_contents.Adopt(page, enginePage, m_place.rotation, m_annots.Revision(), recording))
        return false;
    ++m_takenAhead;
    return true;
}

void ViewerRecording::DropPageAheadNotShown()
{
    // A page in view takes its recording ahead in this step or, once the step's budget is spent,
    // a later one; one of a page elsewhere (a document reopened where the reader left it) would
    // only be kept.
    DocumentImpl* document = m_place.thumbnails ? nullptr : DocumentImpl::From(m_host->GetDocument());
    if (!document || m_pageAheadSettled || m_place.visible.empty())
        return;
    const int ahead = document->PageAheadIndex();
    if (ahead >= 0 && std::binary_search(m_place.visible.begin(), m_place.visible.end(), ahead))
        return;
    m_pageAheadSettled = true;
    document->DropPageAhead();
}

bool ViewerRecording::DropIfChanged(int page)
{
    if (!m_contents.Has(page) || m_contents.IsCurrent(page, m_host->GetPage(page)))
        return false;
    m_contents.Drop(page);
    m_annots.ForgetPage(page);
    return true;
}

const PageContent* ViewerRecording::ContentFor(int page)
{
    IPD_Page* enginePage = m_host->GetPage(page);
    if (const PageContent* kept = m_contents.Kept(page, enginePage, m_place.rotation))
        return kept;
    if (TakePageAhead(page, enginePage))
        return m_contents.Kept(page, enginePage, m_place.rotation);
    if (RecordsOffThread(page, enginePage)) {
        m_contents.Drop(page);  // made for another view rotation
        if (!m_contents.IsOverBoundFor(page, enginePage))
            m_asks.push_back(page);  // taken over in a later step
        return nullptr;
    }
    return m_contents.Get(page, enginePage, m_place.rotation, m_annots.Revision());
}

bool ViewerRecording::RecordsOffThread(int page, IPD_Page* enginePage) const
{
    // A page the program has parsed shares its parsed content here at once.
    const PageImpl* impl = PageImpl::From(enginePage);
    return m_recorder && impl && !impl->ContentList() && !m_unreadOffThread.count(page);
}

IPD_Page* ViewerRecording::EnginePage(int page) const
{
    return page >= 0 && page < static_cast<int>(m_place.Pages().size()) ? m_host->GetPage(page) : nullptr;
}

int ViewerRecording::RecordedWaiting() const
{
    return m_recorder ? static_cast<int>(m_recorder->RecordedWaiting(m_lane)) : 0;
}

bool ViewerRecording::TakeRecorded()
{
    if (!m_recorder)
        return false;
    // Once the document changed in memory (an edit, a new page, an annotation) or reads another
    // file (a save), the recorder's handle no longer shows it: what it recorded is dropped unseen
    // and the pages are recorded here from the document itself.
    if (!m_recorder->StillShows(DocumentImpl::From(m_host->GetDocument()))) {
        Stop();
        return false;
    }
    fz_context* ctx = ThreadContext();
    bool inView = false;
    for (ViewerPageRecorder::Recorded& recorded : m_recorder->TakeRecorded(m_lane)) {
        const int page = recorded.page;
        IPD_Page* enginePage = EnginePage(page);
        if (!enginePage || !RecordsOffThread(page, enginePage) || m_contents.Has(page)) {
            DropRecording(ctx, recorded.recording);  // the page is shown from its own content now
            continue;
        }
        if (!recorded.recording.list && !recorded.recording.overBound) {
            m_unreadOffThread.insert(page);
            continue;
        }
        m_contents.Adopt(page, enginePage, m_place.rotation, m_annots.Revision(), recorded.recording);
        ++m_recordedOffThread;
        // A page in view over its bound is shown as complete; one recorded ahead changes nothing.
        inView = inView || std::binary_search(m_place.visible.begin(), m_place.visible.end(), page);
    }
    return inView;
}

// Recorded content is kept for twice the pages within a window height of the view: a reader turning
// back finds the page behind kept and only drawing left to do, and the content of pages farther is
// let go (a reader paging on never comes back to it). A thumbnail strip keeps it once, and only for
// its view and its read-ahead: a thumbnail is drawn again from its page's content only after a zoom
// step or a change, and the strip keeps no pieces behind its view, so what it moved past would be
// held for nothing while it follows the page view.
void ViewerRecording::FollowView()
{
    const ViewerPlacement::DocArea kept = m_place.thumbnails ? m_place.ReadAheadArea() : m_place.NearArea();
    const size_t pagesKept = m_place.layout.PagesIn(kept.left, kept.top, kept.right, kept.bottom).size();
    m_contents.SetLimit((m_place.thumbnails ? 1 : 2) * pagesKept);
    // The single-page layouts lay out only the page (pair) shown: the content of the pages before
    // and after stays within the limit, for the next turn.
    if (m_place.IsSinglePageLayout())
        return;
    m_contents.DropWhere([&](int page) {
        const DocRect rect = m_place.layout.PageRect(page);
        return rect.IsEmpty() || !rect.Intersects(kept.left, kept.top, kept.right, kept.bottom);
    });
}

int ViewerRecording::AskRecorder()
{
    std::vector<int> asks;
    asks.swap(m_asks);
    if (!m_recorder || asks.empty())
        return -1;
    // A page recorded ahead (RecordAhead) may still be in the works: waited for too.
    m_recorder->Ask(asks, m_lane);
    return asks.front();
}

bool ViewerRecording::WaitForRecorded(uint32_t milliseconds)
{
    return m_recorder && m_recorder->WaitForRecorded(milliseconds, m_lane);
}

void ViewerRecording::RefreshAnnotations(int page, uint64_t revision)
{
    if (m_contents.Has(page))
        m_contents.RefreshAnnotations(page, m_host->GetPage(page), revision);
}

}  // namespace orvend::engine
