#include "engine/PageRecording.h"

#include "engine/AnnotDrawing.h"
#include "engine/BoundedWork.h"
#include "engine/DisplayListImages.h"

namespace orvend::engine {

PageRecording RecordPage(fz_context* ctx, fz_page* page, fz_display_list* parsed,
                         const std::vector<std::shared_ptr<WorkGroup>>& groups)
{
    PageRecording recording;
    if (!ctx || !page)
        return recording;
    fz_display_list* list = nullptr;
    {
        BoundedWork work(WorkKind::Page, groups);
        fz_var(list);
        fz_try(ctx)
        {
            list = parsed ? fz_keep_display_list(ctx, parsed) : RecordPageContents(ctx, page, work.Cookie());
        }
        fz_catch(ctx)
        {
            fz_drop_display_list(ctx, list);
            list = nullptr;
        }
        // A recording cut short is not the page.
        if (list && (work.OverBound() || work.Aborted())) {
            fz_drop_display_list(ctx, list);
            list = nullptr;
        }
        recording.overBound = work.OverBound();
        recording.aborted = !recording.overBound && work.Aborted();
        if (list)
            recording.largestImage = LargestImagePixels(ctx, list, work.Cookie());
    }
    recording.list = list;
    if (!list)
        return recording;
    bool aborted = false;
    recording.annots = RecordAnnotationsWithinBound(ctx, pdf_page_from_fz_page(ctx, page), groups,
                                                    &recording.annotsOverBound, &aborted);
    if (aborted) {  // the page without its annotations is not the page
        DropRecording(ctx, recording);
        recording.aborted = true;
    }
    return recording;
}

fz_display_list* RecordAnnotationsWithinBound(fz_context* ctx, pdf_page* page,
                                              const std::vector<std::shared_ptr<WorkGroup>>& groups, bool* overBound,
                                              bool* aborted)
{
    BoundedWork work(WorkKind::Page, groups);
    fz_display_list* annots = RecordPageAnnotations(ctx, page, work.Cookie());
    *overBound = work.OverBound();
    const bool stopped = !*overBound && work.Aborted();
    if (aborted)
        *aborted = stopped;
    if (!*overBound && !stopped)
        return annots;
    if (annots)
        fz_drop_display_list(ctx, annots);
    return nullptr;
}

void DropRecording(fz_context* ctx, PageRecording& recording)
{
    if (recording.list)
        fz_drop_display_list(ctx, recording.list);
    if (recording.annots)
        fz_drop_display_list(ctx, recording.annots);
    recording.list = recording.annots = nullptr;
}

}  // namespace orvend::engine
