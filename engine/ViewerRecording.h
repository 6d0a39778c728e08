#pragma once
// Internal to the engine: the recorded content of the pages the viewer draws. Keeps it for the
// pages around the view (ViewerContentCache), records a page on the UI thread when it must, and
// otherwise has it recorded off the UI thread (ViewerPageRecorder) while the document is its file
// unchanged, or takes over the recording the document made ahead of the viewer. The recorder is the
// document's, shared with its other viewers (DocumentImpl::ViewerRecorder): this viewer asks
// through a lane of its own, the page view's before the thumbnail strip's. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/ViewerAnnotChanges.h"
#include "engine/ViewerContentCache.h"
#include "engine/ViewerPlacement.h"

class IPD_Document;
class IPD_Page;
class IPD_ViewerHost;

namespace orvend::engine {

class ViewerPageRecorder;

class ViewerRecording {
public:
    ViewerRecording(const ViewerPlacement& place, ViewerAnnotChanges& annots);
    ~ViewerRecording();
    ViewerRecording(const ViewerRecording&) = delete;
    ViewerRecording& operator=(const ViewerRecording&) = delete;

    void SetHost(IPD_ViewerHost* host) { m_host = host; }
    // Starts recording off the UI thread anew for the document (when its pages can be recorded so).
    void Start(IPD_Document* document);
    // Starts it again for the host's document when it was stopped.
    void Resume();
    // Stops recording off the UI thread for this viewer (its lane closed; the document's other
    // viewers go on); what is kept stays.
    void Stop();
    void Clear() { m_contents.Clear(); }
    // Lets the content of every page go; a page over its bound stays marked so.
    void DropContent()
    {
        m_contents.DropWhere([](int) { return true; });
    }
    bool HasRecorder() const { return m_recorder != nullptr; }
    // The recorder this viewer asks now (null while it has none).
    const ViewerPageRecorder* Recorder() const { return m_recorder.get(); }
    // Called on the recording thread each time a page is recorded for this viewer (empty: no longer).
    void SetOnRecorded(std::function<void()> onRecorded);

    // While the view has no size (its window not on screen yet), has the page it is sent to
    // recorded at once, so that the first step finds it ready.
    void RecordAhead(int page);
    // Drops the page's content when the page changed since it was recorded (an edit, another
    // page object); whether it did: pieces drawn from the old content must not be shown again.
    bool DropIfChanged(int page);
    // The page's content: kept, taken over, or recorded here; null while the recorder thread
    // records it (asked with the next AskRecorder) or when the page cannot be read.
    const PageContent* ContentFor(int page);
    // Takes over what the recorder thread recorded (and stops it once the document no longer
    // shows what it reads); whether a page in view was among it.
    bool TakeRecorded();
    // Keeps the content of the pages around the view only (ViewerPlacement::NearArea; a thumbnail
    // strip's: its view and read-ahead, ViewerPlacement::ReadAheadArea).
    void FollowView();
    // Forgets the pages gathered for the recorder thread since the last AskRecorder.
    void ForgetAsks() { m_asks.clear(); }
    // Hands the pages gathered by ContentFor to the recorder thread, first first; the first of
    // them, or −1 when nothing was asked.
    int AskRecorder();
    // Waits at most that long until a recorded page is there to take; whether one is.
    bool WaitForRecorded(uint32_t milliseconds);

    bool Has(int page) const { return m_contents.Has(page); }
    // The page's recording or its annotations' went over its bound.
    bool IsOverBound(int page) const { return m_contents.IsOverBound(page); }
    bool AnnotationsOverBound(int page) const { return m_contents.AnnotationsOverBound(page); }
    // The page's annotations are to be recorded again at that revision.
    void RefreshAnnotations(int page, uint64_t revision);
    size_t Limit() const { return m_contents.Limit(); }
    size_t Count() const { return m_contents.Count(); }
    // Pages recorded off the UI thread and taken over; pages taken from the document's recording
    // made ahead; pages recorded off the UI thread and not taken over yet.
    int RecordedOffThread() const { return m_recordedOffThread; }
    int TakenAhead() const { return m_takenAhead; }
    int RecordedWaiting() const;

    // Lets the document drop a page recorded ahead that the view's first pages did not take.
    void DropPageAheadNotShown();

private:
    // Opens a lane on the document's recorder (when its pages can be recorded so).
    void Open(IPD_Document* document);
    // Adopts the page's recording made ahead of the viewer (PDSDK_PageAhead.h), when the document
    // holds one for it; false otherwise.
    bool TakePageAhead(int page, IPD_Page* enginePage);
    // Whether the page is to be recorded by the recorder thread rather than here.
    bool RecordsOffThread(int page, IPD_Page* enginePage) const;
    // The engine's page object of the page index, or null out of range.
    IPD_Page* EnginePage(int page) const;

    const ViewerPlacement& m_place;
    ViewerAnnotChanges& m_annots;
    IPD_ViewerHost* m_host = nullptr;
    ViewerContentCache m_contents;
    // Records page content off the UI thread while the document is its file unchanged; the
    // document's, through a lane of this viewer's.
    std::shared_ptr<ViewerPageRecorder> m_recorder;
    int m_lane = 0;
    std::function<void()> m_onRecorded;  // SetOnRecorded, given again to each lane opened
    std::vector<int> m_asks;  // pages for the recorder, gathered while scheduling
    std::set<int> m_unreadOffThread;  // pages the recorder could not read: recorded here
    int m_recordedOffThread = 0;
    int m_takenAhead = 0;
    // The view has laid out its first pages, and the page recorded ahead was taken or let go.
    bool m_pageAheadSettled = false;
};

}  // namespace orvend::engine
