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

// While it lives, ThreadContext() on the thread that made it answers a context of a family of its
// own: its own store, locks and FreeType library. Clones share one lock for every allocation and
// one for every FreeType call, so work with whole files on several threads at once (the batch's
// compressions) queued on them and used one and a half cores of eight. Everything made under it
// must be dropped before it goes and never be handed to another thread. When the SDK is not
// loaded or the context cannot be made, the thread keeps its clone.
class OwnThreadContext {
public:
    OwnThreadContext();
    ~OwnThreadContext();
    OwnThreadContext(const OwnThreadContext&) = delete;
    OwnThreadContext& operator=(const OwnThreadContext&) = delete;

private:
    struct Family;
    Family* m_family = nullptr;
    fz_context* m_outer = nullptr;  // what the thread answered before, when nested
};

// Empties what MuPDF keeps in passing for every context of the program's family: the store of
// fonts, decoded pictures and other resources, and the glyph cache. What is still in use stays;
// the next page loads what it needs again.
void EmptyResourceCaches();

}  // namespace orvend::engine
