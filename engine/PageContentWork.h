#pragma once
// Internal to the engine: work on a page's recorded content within the page's work bound
// (PDSDK_SetWorkBounds), for the readers that run the content through a device of their own.
#include <mupdf/fitz.h>

#include <functional>

class IPD_Page;

namespace orvend::engine {

class BoundedWork;
class PageImpl;

// Parses the page when needed and runs work with its content list and its bounds (MuPDF's page
// space) inside the bound. Returns PD_OK when work ran (overBound then says whether the bound
// was reached during it: what work met before still counts), else PD_ERROR (no page, no content)
// or PD_OVER_BOUND (the bound was reached before the content was had), work not run.
using PageContentTask = std::function<void(fz_context*, PageImpl*, fz_display_list*, fz_rect, BoundedWork&)>;
int RunOnPageContent(IPD_Page* page, bool& overBound, const PageContentTask& work);

// Runs the content list over bounds through a device that notes what it meets, closes and drops
// the device; a MuPDF error ends the run, and what the device met before it stands.
void RunProbe(fz_context* ctx, fz_display_list* list, fz_device* probe, fz_rect bounds, fz_cookie* cookie);

}  // namespace orvend::engine
