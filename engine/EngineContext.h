#pragma once
// Internal to the engine: the MuPDF context of the calling thread.
//
// MuPDF objects belong to a family of contexts that share one store and one set of locks.
// The first context is made by PDF_LoadSDK; every other thread that touches the engine gets
// its own clone on first use, dropped when the thread ends. An engine object may move between
// threads but is used by one thread at a time.
#include <mupdf/fitz.h>

namespace orvend::engine {

// The calling thread's context, cloned on first use; null when the SDK is not loaded.
fz_context* ThreadContext();

}  // namespace orvend::engine
