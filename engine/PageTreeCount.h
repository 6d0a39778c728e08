#pragma once
// Internal to the engine: the page count of a document as its page tree bears it out.
//
// MuPDF takes the root's /Count on trust: a file of a few hundred bytes that declares
// 1,410,065,407 pages makes every loop over the pages, and MuPDF's own page map (an array per
// declared page), run away. Opening therefore walks the tree once, counts the leaves the way
// MuPDF's page look-up finds them, and makes every Pages node's /Count (in memory) say what
// its subtree holds, so that MuPDF's count, its look-ups and everything built on them agree
// with the tree. A Kids entry that leads back to one of its own ancestors (a loop) is taken
// out; a tree deeper than kMaxPageTreeDepth (every look-up of a page walks down from the root)
// or with more than kMaxPageTreeNodes nodes is damaged beyond use.
#include <mupdf/pdf.h>

namespace orvend::engine {

// Asked now and then during the walk; true stops it. Must not throw.
class PageTreeStop {
public:
    virtual bool ShouldStop() = 0;

protected:
    ~PageTreeStop() = default;
};

constexpr int kMaxPageTreeDepth = 4096;
constexpr int kMaxPageTreeNodes = 1 << 22;

// The number of pages; /Count entries that disagree are mended. -1 when the tree is beyond the
// limits above, cannot be read, or the walk was stopped.
int CountAndMendPageTree(fz_context* ctx, pdf_document* doc, PageTreeStop& stop);

}  // namespace orvend::engine
