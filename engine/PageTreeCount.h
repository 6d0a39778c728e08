#pragma once
// Internal to the engine: the page count of a document as its page tree bears it out.
//
// MuPDF takes the root's /Count on trust: a file of a few hundred bytes that declares
// 1,410,065,407 pages makes every loop over the pages, and MuPDF's own page map (an array per
// declared page), run away. Opening therefore walks the tree once, counts the leaves the way
// MuPDF's page look-up finds them, and makes every Pages node's /Count (in memory) say what
// its subtree holds, so that MuPDF's count, its look-ups and everything built on them agree
// with the tree. A Kids entry that leads back to one of its own ancestors (a loop) is taken
// out; a tree deeper than kMaxPageTreeDepth or with more than kMaxPageTreeNodes nodes is
// damaged beyond use.
#include <mupdf/pdf.h>

#include <functional>

namespace orvend::engine {

constexpr int kMaxPageTreeDepth = 1024;
constexpr int kMaxPageTreeNodes = 1 << 22;

// The number of pages; /Count entries that disagree are mended. Throws through MuPDF when the
// tree is beyond the limits above, or when shouldStop (asked now and then) answers true.
int CountAndMendPageTree(fz_context* ctx, pdf_document* doc, const std::function<bool()>& shouldStop);

}  // namespace orvend::engine
