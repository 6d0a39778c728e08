#pragma once
// Internal to the engine: the last large blocks MuPDF let go of, kept for the next ones like them.
//
// A page in a transparency group (word processors put every page in one) is drawn into a pixmap
// of the group's size, freed when the group ends, and the next page asks for the same size again.
// Such blocks lie above the allocator's mapping threshold (engine/AllocatorTuning): each was
// mapped afresh and faulted in page by page: a quarter of the time of drawing a book with such
// pages at 96 dpi (docs/benchmarks.md, "The fourth round").
// The copy of a page's pixels that a drawing thread draws into (engine/DetachedDrawing) is another
// such block. The newest few are kept here instead, and ReturnFreeMemory gives them back with the rest once the
// drawing has gone idle. The blocks are malloc's; glibc only (elsewhere nothing is kept).
#include <cstddef>

namespace orvend::engine {

// Enough for a page group's pixmap, one more of MuPDF's, and a drawing thread's copy of the pixels.
constexpr size_t kKeptBlocks = 3;
// Larger blocks go back to the system at once.
constexpr size_t kKeptBlockBytes = size_t(16) << 20;

// A kept block of at least `bytes` and at most twice that (removed from the kept ones), or null.
void* TakeKeptBlock(size_t bytes);

// Keeps the block when it is large, in place of the oldest kept when there is no room; false
// when it was not kept (the caller frees it).
bool KeepBlock(void* block);

// A block of `bytes` from malloc, or a kept one when one fits.
void* AllocateBlock(size_t bytes);

// Keeps the block of `bytes` (as asked for) for the next request when it is large, frees it
// otherwise. Small blocks are freed without looking at them: the allocator's hot path.
void ReleaseBlock(void* block, size_t bytes);

// Frees every kept block.
void FreeKeptBlocks();

}  // namespace orvend::engine
