#include "engine/ViewerPageSizes.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageTreeCount.h"

namespace orvend::engine {
namespace {

constexpr size_t kMaxTreeDepth = 64;
// Pages read between two looks at the clock.
constexpr size_t kBatch = 16;

// The inheritable box of the page object; empty when absent or degenerate.
fz_rect InheritedPageBox(fz_context* ctx, pdf_obj* pageObj, pdf_obj* key)
{
    pdf_obj* value = pdf_dict_get_inheritable(ctx, pageObj, key);
    if (!pdf_is_array(ctx, value))
        return fz_empty_rect;
    const fz_rect box = pdf_to_rect(ctx, value);
    return fz_is_empty_rect(box) ? fz_empty_rect : box;
}

// The same visible box as an engine page reports: the crop box within the media box.
PageGeometry GeometryOf(fz_context* ctx, pdf_obj* pageObj)
{
    PageGeometry geometry;
    fz_rect box = InheritedPageBox(ctx, pageObj, PDF_NAME(MediaBox));
    if (fz_is_empty_rect(box))
        box = fz_make_rect(0, 0, 612, 792);
    const fz_rect crop = InheritedPageBox(ctx, pageObj, PDF_NAME(CropBox));
    if (!fz_is_empty_rect(crop)) {
        const fz_rect visible = fz_intersect_rect(box, crop);
        if (!fz_is_empty_rect(visible))
            box = visible;
    }
    geometry.left = box.x0;
    geometry.bottom = box.y0;
    geometry.width = box.x1 - box.x0;
    geometry.height = box.y1 - box.y0;
    const int degrees = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Rotate)));
    const int turns = static_cast<int>(std::lround((degrees % 360) / 90.0));
    geometry.rotation = ((turns % 4) + 4) % 4;
    return geometry;
}

}  // namespace

ViewerPageSizes::~ViewerPageSizes()
{
    m_far.reset();
    Release();
}

void ViewerPageSizes::Release()
{
    fz_context* ctx = ThreadContext();
    if (!ctx) {  // the engine is gone, and the objects with it
        m_path.clear();
        m_doc = nullptr;
        return;
    }
    for (TreeNode& node : m_path)
        pdf_drop_obj(ctx, node.node);
    m_path.clear();
    m_pathNodes.clear();
    if (m_doc)
        pdf_drop_document(ctx, m_doc);
    m_doc = nullptr;
}

void ViewerPageSizes::Start(IPD_Document* document)
{
    DocumentImpl* impl = DocumentImpl::From(document);
    Start(impl ? impl->PdfDocument() : nullptr, document ? document->CountPages() : 0);
}

void ViewerPageSizes::Start(pdf_document* doc, int count)
{
    m_far.reset();  // stops a far reading of the document before
    m_farTried = false;
    Release();
    m_sizes.clear();
    m_known = 0;
    m_walked = 0;
    m_lookUp = false;
    m_mended = false;
    m_endedEarly = false;
    m_estimate = PageGeometry{};
    m_restarted = false;
    fz_context* ctx = ThreadContext();
    if (!ctx || !doc)
        return;
    m_sizes.resize(count > 0 ? static_cast<size_t>(count) : 0);
    if (m_sizes.empty())
        return;
    // The document stays alive while it is read, even if it is closed in between; the viewer
    // starts over whenever its pages change.
    m_doc = pdf_keep_document(ctx, doc);
    // One walk of the page tree, kept between reads (a look-up per page would walk it again for
    // every page). MuPDF's page map (pdf_load_page_tree) is not used: in this MuPDF it leaves the
    // page objects it touched behind when the document closes.
    fz_try(ctx)
    {
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, m_doc), "Root/Pages");
        if (!pdf_is_array(ctx, pdf_dict_get(ctx, root, PDF_NAME(Kids)))) {
            m_lookUp = true;
        } else {
            m_pathNodes.insert(pdf_to_num(ctx, root));
            m_path.push_back(TreeNode{pdf_keep_obj(ctx, root), 0});
        }
    }
    fz_catch(ctx)
    {
        m_lookUp = true;
    }
}

// The next leaf of the page tree in page order, or null when the tree has no more. A Pages node
// that leads back to one of its ancestors is skipped, so a tree that loops cannot run away; a node
// shared by several parents is read under each, as MuPDF's look-up and page count take it (the
// node count of such a tree is bounded when the document opens).
pdf_obj* ViewerPageSizes::NextPageObject(fz_context* ctx)
{
    while (!m_path.empty()) {
        TreeNode& current = m_path.back();
        pdf_obj* kids = pdf_dict_get(ctx, current.node, PDF_NAME(Kids));
        if (current.nextKid >= pdf_array_len(ctx, kids)) {
            m_pathNodes.erase(pdf_to_num(ctx, current.node));
            pdf_drop_obj(ctx, current.node);
            m_path.pop_back();
            continue;
        }
        pdf_obj* kid = pdf_array_get(ctx, kids, current.nextKid++);
        if (!pdf_is_array(ctx, pdf_dict_get(ctx, kid, PDF_NAME(Kids))))
            return kid;
        const int number = pdf_to_num(ctx, kid);
        if ((number > 0 && m_pathNodes.count(number)) || m_path.size() >= kMaxTreeDepth)
            continue;
        if (number > 0)
            m_pathNodes.insert(number);
        m_path.push_back(TreeNode{pdf_keep_obj(ctx, kid), 0});
    }
    return nullptr;
}

// A tree whose leaves disagree with its page count is read the way MuPDF counts pages, from the
// first page again.
void ViewerPageSizes::LookUpEveryPage()
{
    fz_context* ctx = ThreadContext();
    for (TreeNode& node : m_path)
        pdf_drop_obj(ctx, node.node);
    m_path.clear();
    m_pathNodes.clear();
    m_lookUp = true;
    m_known = 0;
    m_walked = 0;
    m_restarted = true;
}

void ViewerPageSizes::EndAt(size_t count)
{
    if (count >= m_sizes.size())
        return;
    m_sizes.resize(count);
    m_endedEarly = true;
}

void ViewerPageSizes::Estimate(size_t from)
{
    const PageGeometry estimate = m_known > 0 ? m_sizes[m_known - 1] : PageGeometry{};
    // The pages after `from` hold the last estimate already unless the walk started over: a book
    // of equal pages is not rewritten after every few pages read (a million-page file took a
    // minute of timer steps for that alone).
    if (!m_restarted && estimate == m_estimate)
        return;
    for (size_t i = from; i < m_sizes.size(); ++i)
        m_sizes[i] = estimate;
    m_estimate = estimate;
    m_restarted = false;
}

bool ViewerPageSizes::ReadUntil(size_t end)
{
    fz_context* ctx = ThreadContext();
    end = std::min(end, m_sizes.size());
    if (!ctx || !m_doc || m_known >= end)
        return false;
    // Until Estimate below, each entry not read in this call still holds what the layout used.
    bool changed = false;
    while (m_known < end) {
        // The tree walk stands at page m_walked; pages that the far reading delivered meanwhile
        // are walked past without being read again.
        const size_t index = m_lookUp ? m_known : m_walked;
        PageGeometry geometry;
        bool treeEnded = false;
        pdf_obj* page = nullptr;
        fz_var(treeEnded);
        fz_var(end);
        fz_var(page);
        fz_try(ctx)
        {
            page = m_lookUp ? pdf_lookup_page_obj(ctx, m_doc, static_cast<int>(index)) : NextPageObject(ctx);
            if (!page)
                treeEnded = true;
        }
        fz_catch(ctx)
        {
            treeEnded = true;  // a broken tree: MuPDF's own look-up may still find the pages
        }
        if (treeEnded && m_lookUp) {
            // The tree does not hold the page the count promised: the document ends there,
            // unless mending the tree finds it after all.
            if (EndPagesAt(ctx, m_doc, static_cast<int>(index)) > static_cast<int>(index) && !m_mended) {
                m_mended = true;
                continue;
            }
            EndAt(index);
            changed = true;  // the layout still holds the pages that are not there
            break;
        }
        if (treeEnded) {
            LookUpEveryPage();
            continue;
        }
        if (index >= m_known) {
            fz_try(ctx)
            {
                geometry = GeometryOf(ctx, page);
            }
            fz_catch(ctx)
            {
                geometry = PageGeometry{};
            }
        }
        if (!m_lookUp)
            ++m_walked;
        if (index < m_known)
            continue;
        changed = changed || !(m_sizes[m_known] == geometry);
        m_sizes[m_known++] = geometry;
    }
    Estimate(m_known);
    if (Complete())
        Release();
    return changed;
}

bool ViewerPageSizes::ReadThrough(int page)
{
    if (page < 0)
        return false;
    return ReadUntil(static_cast<size_t>(page) + 1);
}

bool ViewerPageSizes::ReadFarPages(double milliseconds, const FarStart& start)
{
    if (Complete())
        return false;
    if (!m_far && !m_farTried) {
        m_farTried = true;
        const int count = static_cast<int>(m_sizes.size());
        m_far = start ? start(m_doc, count) : ViewerPageSizeWorker::Start(m_doc, count);
    }
    if (!m_far)
        return ReadFor(milliseconds);
    const bool failed = m_far->Failed();
    const bool changed = TakeFarSizes();
    if (failed && !Complete()) {
        m_far.reset();
        return ReadFor(milliseconds) || changed;
    }
    return changed;
}

bool ViewerPageSizes::TakeFarSizes()
{
    const std::vector<PageGeometry> read = m_far->ReadFrom(m_known);
    if (read.empty())
        return false;
    bool changed = false;
    for (size_t i = 0; i < read.size() && m_known < m_sizes.size(); ++i, ++m_known) {
        changed = changed || !(m_sizes[m_known] == read[i]);
        m_sizes[m_known] = read[i];
    }
    Estimate(m_known);
    if (Complete()) {
        m_far.reset();
        Release();
    }
    return changed;
}

bool ViewerPageSizes::ReadFor(double milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double, std::milli>(milliseconds);
    bool changed = false;
    do {
        changed = ReadUntil(m_known + kBatch) || changed;
    } while (!Complete() && Clock::now() < deadline);
    return changed;
}

}  // namespace orvend::engine
