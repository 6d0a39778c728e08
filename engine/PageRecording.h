#pragma once
// Internal to the engine: what the viewer records of a page so that its workers can draw it
// without the document — the content and the annotations as MuPDF display lists, each within the
// page work bounds. Made on the thread that holds the page's document: the UI thread for the
// document the program uses, or ViewerPageRecorder's thread for its own handle of the same file.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvend::engine {

class WorkGroup;

struct PageRecording {
    fz_display_list* list = nullptr;  // the content, a reference of its own; null when not recorded
    fz_display_list* annots = nullptr;  // the annotations (the same); null when there is nothing to draw
    int64_t largestImage = 0;  // pixels of the largest image the content draws
    bool overBound = false;  // the content went over its bound (list is null)
    bool annotsOverBound = false;  // the annotations went over theirs: the page shows without them
    bool aborted = false;  // stopped from outside (list is null): worth recording again later
};

// Records the page's content — or shares parsed, the page's own parsed content, when not null —
// and, when that worked, its annotations. The groups can stop the work from another thread.
PageRecording RecordPage(fz_context* ctx, fz_page* page, fz_display_list* parsed,
                         const std::vector<std::shared_ptr<WorkGroup>>& groups);

// The page's annotations recorded within the page bound; null when there is nothing to draw, when
// they went over the bound (then *overBound is set) and when a group stopped them (then *aborted,
// when given, is set).
fz_display_list* RecordAnnotationsWithinBound(fz_context* ctx, pdf_page* page,
                                              const std::vector<std::shared_ptr<WorkGroup>>& groups, bool* overBound,
                                              bool* aborted = nullptr);

void DropRecording(fz_context* ctx, PageRecording& recording);

}  // namespace orvend::engine
