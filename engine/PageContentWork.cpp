#include "engine/PageContentWork.h"

#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"

namespace orvend::engine {

int RunOnPageContent(IPD_Page* page, bool& overBound, const PageContentTask& work)
{
    overBound = false;
    PageImpl* impl = PageImpl::From(page);
    fz_context* ctx = ThreadContext();
    if (!impl || !ctx || !impl->FzPage())
        return PD_ERROR;
    if (!impl->IsParsed() && impl->Parse() == PD_OVER_BOUND)
        return PD_OVER_BOUND;
    BoundedWork bounded(WorkKind::Page, {impl->Document() ? impl->Document()->PageWork() : nullptr});
    fz_display_list* list = impl->ContentList();
    if (!list)
        return bounded.OverBound() ? PD_OVER_BOUND : PD_ERROR;
    fz_rect bounds = fz_empty_rect;
    fz_try(ctx)
    {
        bounds = fz_bound_page(ctx, impl->FzPage());
    }
    fz_catch(ctx)
    {
        return PD_ERROR;
    }
    work(ctx, impl, list, bounds, bounded);
    overBound = bounded.OverBound();
    return PD_OK;
}

void RunProbe(fz_context* ctx, fz_display_list* list, fz_device* probe, fz_rect bounds, fz_cookie* cookie)
{
    fz_try(ctx)
    {
        fz_run_display_list(ctx, list, probe, fz_identity, bounds, cookie);
        fz_close_device(ctx, probe);
    }
    fz_always(ctx)
        fz_drop_device(ctx, probe);
    fz_catch(ctx)
    {
        // What was met before the failure stands.
    }
}

}  // namespace orvend::engine
