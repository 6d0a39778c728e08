#pragma once
// Internal to the engine: the sizes of a document's pages, read from the page tree (the page
// dictionaries' boxes and /Rotate) without loading any page or its content.
//
// A long document is read a piece at a time: a 2,000-page book takes several milliseconds to read
// whole, and the first page should not wait for the last. Pages not read yet carry the size of the
// last page read, which is right for almost every book; the viewer corrects its layout when a
// page turns out otherwise.
#include <mupdf/pdf.h>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/ViewerLayout.h"
#include "engine/ViewerPageSizeWorker.h"

class IPD_Document;

namespace orvend::engine {

class ViewerPageSizes {
public:
    ViewerPageSizes() = default;
    ~ViewerPageSizes();
    ViewerPageSizes(const ViewerPageSizes&) = delete;
    ViewerPageSizes& operator=(const ViewerPageSizes&) = delete;

    // Starts over on the document (null: no pages). Every page gets an estimate; nothing is read.
    void Start(IPD_Document* document);
    // The same over a MuPDF document of count pages (the far reading's own handle).
    void Start(pdf_document* doc, int count);
    // Reads on until page is read (clamped to the last page). True when a size read differed
    // from its estimate, so that a layout made with the estimates is wrong.
    bool ReadThrough(int page);
    // Reads on for about the given time, at least a few pages. True as for ReadThrough.
    bool ReadFor(double milliseconds);
    // The pages not read yet, off the calling thread: the first call starts a far reading
    // (ViewerPageSizeWorker) over a document handle of its own, and each call takes the sizes it
    // read so far. A document that cannot be read that way is read here, for about the given
    // time per call (ReadFor). True as for ReadThrough. start, when given, hands out the far
    // reading for the document and its count (one that another viewer shares); without it a
    // reading of its own is started.
    using FarStart = std::function<std::shared_ptr<ViewerPageSizeWorker>(pdf_document* document, int count)>;
    bool ReadFarPages(double milliseconds, const FarStart& start = {});

    bool Complete() const { return m_known >= m_sizes.size(); }
    // Pages [0, Known()) are read; the others are estimates.
    int Known() const { return static_cast<int>(m_known); }
    // One entry per page. A page whose dictionary cannot be read gets the US Letter size, as
    // readers show it.
    const std::vector<PageGeometry>& Sizes() const { return m_sizes; }
    // True once the tree disagreed with the page count and every page is looked up from the
    // root (a walk of the whole tree each): a tree MuPDF counts the same never needs it.
    bool LooksUpEveryPage() const { return m_lookUp; }
    // True once the tree turned out to hold fewer pages than the count promised: Sizes() holds
    // the pages that are there, and the document's count says the same (EndPagesAt).
    bool EndedEarly() const { return m_endedEarly; }

private:
    struct TreeNode {
        pdf_obj* node = nullptr;  // a reference of our own
        int nextKid = 0;
    };

    void Release();
    bool ReadUntil(size_t end);
    bool TakeFarSizes();
    pdf_obj* NextPageObject(fz_context* ctx);
    void LookUpEveryPage();
    void Estimate(size_t from);
    void EndAt(size_t count);

    pdf_document* m_doc = nullptr;  // a reference of our own until every page is read
    std::vector<PageGeometry> m_sizes;
    size_t m_known = 0;
    size_t m_walked = 0;  // pages the tree walk went past
    std::shared_ptr<ViewerPageSizeWorker> m_far;
    bool m_farTried = false;
    // The walk through the page tree: the Pages nodes from the root down to the current one.
    std::vector<TreeNode> m_path;
    // The object numbers of the nodes on m_path.
    std::unordered_set<int> m_pathNodes;
    // The tree disagrees with the page count: every page is looked up the way MuPDF counts them.
    bool m_lookUp = false;
    bool m_mended = false;  // the tree was walked and mended once already
    bool m_endedEarly = false;
    // What the pages not read yet hold; m_restarted: pages read earlier may hold other sizes.
    PageGeometry m_estimate;
    bool m_restarted = false;
};

}  // namespace orvend::engine
