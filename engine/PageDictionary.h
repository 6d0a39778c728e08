#pragma once
// Internal to the engine: whole-page dictionary copies and writes, and bringing the MuPDF page
// objects that the program holds up to date after a page's dictionary or annotations changed.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>

namespace orvend::engine {

class DocumentImpl;
class PdfObjectCopier;

// A copy of the page dictionary through copier (which decides where references lead) without
// /Parent, with the inheritable attributes (Resources, MediaBox, CropBox, Rotate) that the page
// takes from the page tree written into the copy, so it shows the same under any parent.
pdf_obj* CopyPageDictionary(fz_context* ctx, pdf_obj* pageObj, PdfObjectCopier& copier);

// Makes pageObj's dictionary equal to dict (a dictionary of the same document), keeping only its
// own /Parent; attributes that dict lacks are pinned so nothing is inherited from the new parent.
void WritePageDictionary(fz_context* ctx, pdf_obj* pageObj, pdf_obj* dict);

// Takes MuPDF's open pages of the document (all with pageNumber < 0, else those of that page
// object) out of its cache of loaded pages, so the next load reads the page afresh. Pages that
// are still held stay valid.
void ForgetOpenPages(fz_context* ctx, pdf_document* doc, int pageNumber);

// After the dictionary or the /Annots of the page object pageNumber changed: every page object
// of the program that shows it is moved onto a freshly loaded MuPDF page. contentUnchanged: only
// /Annots changed, so the pages keep their parsed content.
void ReloadLivePages(DocumentImpl* document, int pageNumber, bool contentUnchanged = false);
// How many times ReloadLivePages loaded a page, in this process (for tests).
uint64_t PageReloadCount();

// Writes the inheritable attributes into the page dictionary itself, so that moving the page to
// another parent in the tree does not change what it shows.
void PinInheritedAttributes(fz_context* ctx, pdf_obj* pageObj);

}  // namespace orvend::engine
