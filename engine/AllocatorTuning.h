#pragma once
// Internal to the engine: how the C library's allocator keeps memory that was given back.
//
// Rendering and text extraction allocate and free the same amounts for every page (MuPDF's
// structured text, display lists, glyphs; our pieces and text arrays). glibc by default returns
// free memory at the top of its heap to the system whenever more than 128 KiB lie there, and
// maps every block of 128 KiB or more on its own: each page then takes its memory back from the
// system, one page fault per 4 KiB. (glibc raises both limits by itself once a large mapped block
// is freed, up to 32 and 64 MiB, but only then and by the size of that block.)
//
// TuneAllocator fixes the two limits at start-up instead. Blocks below kMmapThreshold (a page's
// text arrays, MuPDF's structured text and display-list pieces, glyphs) come from the heap and
// are used again by the next page; at most kTrimThreshold of free memory stays at the top of each
// heap while pages are drawn, and ReturnFreeMemory gives it back once the drawing has gone idle
// (glibc's own malloc_trim leaves the tops of all heaps but the main one). Larger blocks (the viewer's rendered pieces of up to 1 MiB, back buffers, page bitmaps)
// are mapped on their own and go back to the system when freed: the viewer's caches are bounded,
// and what they let go must not stay behind in a render thread's heap, where freed pieces
// interleaved with small blocks would never be returned.
//
// It also bounds the number of heaps (arenas) to kArenaMax. glibc gives every thread that meets a
// locked heap a heap of its own, up to eight a core: the program's threads (drawing, recording,
// Qt's pool) held two dozen, each with its live blocks spread over pages of its own and a free
// rest between them, 2.5-3.5 MiB more than four heaps hold after opening and after paging a
// book, at the same paging and launch speed (docs/benchmarks.md, "Performance XXI").
#include <cstddef>

namespace orvend::engine {

constexpr size_t kMmapThreshold = 256u << 10;
constexpr size_t kTrimThreshold = 8u << 20;
constexpr int kArenaMax = 4;
// What a heap takes from the system beyond a request when it grows, and leaves when it trims
// (glibc's default, set so that ReturnFreeMemory can put it back after trimming without it).
constexpr size_t kTopPad = 128u << 10;

// Sets the limits (glibc only; elsewhere it does nothing). True when they were set.
bool TuneAllocator();

// Gives the free memory of every arena back to the system, not only what lies above
// kTrimThreshold at the top: the blocks the calling thread's cache keeps for its next requests,
// the free top of each heap and the free pages between live blocks (glibc's malloc_trim). For the
// moment threads that drew much have gone idle; it starts and joins a short thread per heap to
// reach each heap's top, and one to empty the caller's cache. Calls from several threads run one
// at a time.
void ReturnFreeMemory();

}  // namespace orvend::engine
