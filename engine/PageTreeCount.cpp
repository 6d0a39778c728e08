#include "engine/PageTreeCount.h"

#include <vector>

namespace orvend::engine {
namespace {

// Nodes between two looks at whether the work should stop.
constexpr int kCheckEvery = 256;

// MuPDF's page look-up descends into a kid typed /Pages, or untyped with Kids and no MediaBox;
// every other kid counts as one page.
bool IsPagesNode(fz_context* ctx, pdf_obj* kid)
{
    pdf_obj* type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
    if (type)
        return pdf_name_eq(ctx, type, PDF_NAME(Pages));
    return pdf_dict_get(ctx, kid, PDF_NAME(Kids)) && !pdf_dict_get(ctx, kid, PDF_NAME(MediaBox));
}

struct Frame {
    pdf_obj* node;  // borrowed: the document keeps its objects while it is open
    int nextKid = 0;
    int leaves = 0;
};

// Only what MuPDF would read otherwise is changed: a node without pages and without /Count
// already counts as none.
void SetCount(fz_context* ctx, pdf_obj* node, int leaves)
{
    pdf_obj* count = pdf_dict_get(ctx, node, PDF_NAME(Count));
    if (pdf_to_int(ctx, count) != leaves || (!pdf_is_int(ctx, count) && leaves > 0))
        pdf_dict_put_int(ctx, node, PDF_NAME(Count), leaves);
}

// Enters a Pages node: false when it is on the path already (a loop). The nodes on the path
// carry MuPDF's mark, so the test takes no time whatever the depth.
bool Enter(fz_context* ctx, std::vector<Frame>& path, pdf_obj* node)
{
    if (pdf_mark_obj(ctx, node))
        return false;
    path.push_back(Frame{node});
    return true;
}

// Throws through MuPDF. path has room for the deepest walk, so nothing here allocates through C++
// (an exception must not cross MuPDF's error handling, nor its longjmp a C++ object).
int Walk(fz_context* ctx, pdf_document* doc, std::vector<Frame>& path, PageTreeStop& stop)
{
    pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
    if (!pdf_is_dict(ctx, root))
        return 0;
    Enter(ctx, path, root);
    int nodes = 1;
    for (;;) {
        Frame& frame = path.back();
        pdf_obj* kids = pdf_dict_get(ctx, frame.node, PDF_NAME(Kids));
        if (frame.nextKid >= pdf_array_len(ctx, kids)) {
            SetCount(ctx, frame.node, frame.leaves);
            pdf_unmark_obj(ctx, frame.node);
            const int leaves = frame.leaves;
            path.pop_back();
            if (path.empty())
                return leaves;
            path.back().leaves += leaves;
            continue;
        }
        if (++nodes > kMaxPageTreeNodes)
            fz_throw(ctx, FZ_ERROR_GENERIC, "page tree has more than %d nodes", kMaxPageTreeNodes);
        if (nodes % kCheckEvery == 0 && stop.ShouldStop())
            fz_throw(ctx, FZ_ERROR_GENERIC, "page tree walk stopped");
        pdf_obj* kid = pdf_array_get(ctx, kids, frame.nextKid);
        if (!IsPagesNode(ctx, kid)) {
            ++frame.nextKid;
            ++frame.leaves;
            continue;
        }
        if (static_cast<int>(path.size()) >= kMaxPageTreeDepth)
            fz_throw(ctx, FZ_ERROR_GENERIC, "page tree deeper than %d", kMaxPageTreeDepth);
        if (!Enter(ctx, path, kid)) {
            // A loop: the kid is already counted where the walk first met it.
            pdf_array_delete(ctx, kids, frame.nextKid);
            continue;
        }
        ++frame.nextKid;  // frame is still valid: path never grows beyond its reserved room
    }
}

void UnmarkPath(fz_context* ctx, const std::vector<Frame>& path)
{
    fz_try(ctx)
    {
        for (const Frame& frame : path)
            pdf_unmark_obj(ctx, frame.node);
    }
    fz_catch(ctx)
    {
    }
}

}  // namespace

int CountAndMendPageTree(fz_context* ctx, pdf_document* doc, PageTreeStop& stop)
{
    std::vector<Frame> path;
    path.reserve(kMaxPageTreeDepth + 1);
    int count = -1;
    fz_var(count);
    fz_try(ctx)
    {
        count = Walk(ctx, doc, path, stop);
    }
    fz_catch(ctx)
    {
        count = -1;
        UnmarkPath(ctx, path);
    }
    return count;
}

}  // namespace orvend::engine
