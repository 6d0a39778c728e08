#pragma once
// Internal to the engine: the page count of a document as its page tree bears it out.
//
// MuPDF takes the root's /Count on trust: a file of a few hundred bytes that declares
// 1,410,065,407 pages makes every loop over the pages, and MuPDF's own page map (an array per
// declared page), run away. Opening bounds the declared count by what the file can hold (every
// page is an object of its own), reading no page: a walk of the tree at opening cost a
// 2,000-page book 15 ms. The pages that are really there are found as they are reached: a page
// below the count that the tree does not hold means the tree lied, and it is walked once then
// (EndPagesAt).
//
// The walk counts the leaves the way MuPDF's page look-up finds them, and makes every Pages
// node's /Count (in memory) say what its subtree holds, so that MuPDF's count, its look-ups and
// everything built on them agree with the tree. A Kids entry that leads back to one of its own
// ancestors (a loop) is taken out; a tree deeper than kMaxPageTreeDepth (every look-up of a page
// walks down from the root) or with more than kMaxPageTreeNodes nodes is damaged beyond use.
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

// The root's /Count, made (in memory) no larger than the file's objects can hold; a count that is
// missing or negative becomes that bound too. Reads no page. Returns the count; 0 without a page
// tree. Throws nothing.
int BoundDeclaredPageCount(fz_context* ctx, pdf_document* doc);

// Page index (below the count) is not in the tree. The tree is walked and mended; if the page is
// still not found, or the walk fails, the document ends at index: its count becomes index. The
// walk is held to the bounds of an opening, whose work it is. Returns the count now. Throws
// nothing.
int EndPagesAt(fz_context* ctx, pdf_document* doc, int index);

// CountAndMendPageTree held to the bounds of an opening (for a save: what is written is a tree
// whose counts bear out). Throws nothing.
int MendPageTree(fz_context* ctx, pdf_document* doc);

// True when MuPDF's look-up finds page index in the tree. Throws nothing.
bool TreeHoldsPage(fz_context* ctx, pdf_document* doc, int index);

}  // namespace orvend::engine
