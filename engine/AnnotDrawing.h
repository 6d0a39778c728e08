#pragma once
// Internal to the engine: how annotations are drawn, in one place, so that the viewer's tiles,
// one-off renders (IPD_Annot::Draw, render contexts) and printing agree pixel for pixel.
//
// Every annotation of the page's /Annots array is drawn in array order with its own normal
// appearance; annotations without one get the appearance MuPDF synthesises when the page is
// loaded or brought up to date. Links, which MuPDF neither loads nor draws, get their border
// drawn from /Border or /BS and /C (or their own appearance stream). Popups are never drawn;
// Invisible and Hidden annotations never, NoView ones not on screen, ones without the Print
// flag not when printing, and annotations of a hidden optional-content group not at all.
//
// Matrices map MuPDF's page space (y down, the page's /Rotate applied) to device pixels, as
// fz_run_page does. The functions may throw MuPDF errors; one broken annotation does not stop
// the others from being drawn.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace orvend::engine {

// The usage names of optional content and annotation flags.
constexpr const char* kViewUsage = "View";
constexpr const char* kPrintUsage = "Print";

// Makes the local appearances MuPDF keeps for annotations without one again: every edit of the
// document throws them away, and they come back only when the page is brought up to date.
void BringAppearancesUpToDate(fz_context* ctx, pdf_page* page);

// Draws every annotation of the page.
void RunPageAnnotations(fz_context* ctx, pdf_page* page, fz_device* device, fz_matrix ctm, const char* usage,
                        fz_cookie* cookie);

// Draws the one annotation whose dictionary has that object number (nothing when it is not on
// the page).
void RunAnnotation(fz_context* ctx, pdf_page* page, int handle, fz_device* device, fz_matrix ctm, const char* usage,
                   fz_cookie* cookie);

// The page's annotations as the viewer shows them, recorded in MuPDF's page space (appearances
// brought up to date first). A new reference; null when the page has nothing to draw. A cookie
// whose abort is set stops the recording between annotations (what was recorded is kept).
fz_display_list* RecordPageAnnotations(fz_context* ctx, pdf_page* page, fz_cookie* cookie = nullptr);

}  // namespace orvend::engine
