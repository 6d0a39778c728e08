#pragma once
// Internal to the engine: a file for MuPDF's writers that gives up once the work is to stop.
//
// MuPDF's save has no cookie: a document of tens of thousands of pages, or a stream it expands,
// keeps it busy for minutes without a look at anything. Every block it writes passes through
// here, and once stop() answers true the write throws, so the save ends at its next block.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <functional>

namespace orvend::engine {

// A new fz_output writing to path (created or truncated); throws as MuPDF does when the file
// cannot be made. stop is asked before each block written, on the writing thread.
fz_output* NewStoppableFileOutput(fz_context* ctx, const char* path, const std::function<bool()>& stop);

// pdf_save_document through such a file: throws as MuPDF does when the save failed or stopped.
void SaveDocumentStoppably(fz_context* ctx, pdf_document* doc, const char* path, const pdf_write_options* options,
                           const std::function<bool()>& stop);

}  // namespace orvend::engine
