#include "engine/ParagraphWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/BoundedWork.h"
#include "engine/content/ContentParser.h"
#include "engine/content/PageObjectImpl.h"
#include "engine/content/PageObjectList.h"
#include "engine/content/TextObjects.h"
#include "engine/fonts/ContentFragmentWriter.h"

namespace orvend::engine {
namespace {

using content::PageGlyph;
using content::PageObjectImpl;
using content::PageObjectList;

// How far a page glyph may lie from where the paragraph's text says it was drawn: both come from
// the same arithmetic (MuPDF's interpreter and ours), which agree within 0.01 pt.
constexpr float kOriginTolerance = 0.05f;

int64_t CellKey(float x, float y)
{
    const auto cx = static_cast<int64_t>(std::floor(x / kOriginTolerance));
    const auto cy = static_cast<int64_t>(std::floor(y / kOriginTolerance));
    return cx * 73856093 ^ cy * 19349663;
}

int FontObjectOf(fz_context* ctx, const content::ObjectData& data)
{
    pdf_obj* font = data.text.font.ref.Obj();
    return font && pdf_is_indirect(ctx, font) ? pdf_to_num(ctx, font) : 0;
}

// The page's glyphs that draw the paragraph's original text: every glyph at the place (and with
// sameFonts in the font) of one of them (a glyph drawn twice over itself, as some programs fake
// bold, goes too).
std::vector<PageGlyph> FindOriginals(PageObjectList& list, const std::vector<OriginalGlyph>& originals,
                                     bool sameFonts = true)
{
    std::vector<PageGlyph> found;
    if (originals.empty())
        return found;
    // The originals by cell, sorted: one allocation instead of a node per glyph.
    using Cell = std::pair<int64_t, const OriginalGlyph*>;
    std::vector<Cell> cells;
    cells.reserve(originals.size());
    // The paragraph is a small part of the page: most glyphs are passed over by this box alone.
    float left = originals.front().origin.x, right = left, bottom = originals.front().origin.y, top = bottom;
    for (const OriginalGlyph& glyph : originals) {
        cells.emplace_back(CellKey(glyph.origin.x, glyph.origin.y), &glyph);
        left = std::min(left, glyph.origin.x);
        right = std::max(right, glyph.origin.x);
        bottom = std::min(bottom, glyph.origin.y);
        top = std::max(top, glyph.origin.y);
    }
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.first < b.first; });
    fz_context* ctx = ThreadContext();
    const std::vector<PageObjectImpl*>& objects = list.Objects();
    int fontOf = -1, font = 0;  // the font of the object last asked about
    for (const PageGlyph& glyph : content::PageGlyphs(list)) {
        if (glyph.origin.x < left - kOriginTolerance || glyph.origin.x > right + kOriginTolerance ||
            glyph.origin.y < bottom - kOriginTolerance || glyph.origin.y > top + kOriginTolerance)
            continue;
        if (glyph.object != fontOf) {
            font = FontObjectOf(ctx, objects[static_cast<size_t>(glyph.object)]->Data());
            fontOf = glyph.object;
        }
        bool match = false;
        // The glyph's own cell first: an original glyph is nearly always there.
        constexpr int kSteps[] = {0, -1, 1};
        for (int dx : kSteps) {
            for (int dy : kSteps) {
                if (match)
                    break;
                const float x = glyph.origin.x + dx * kOriginTolerance, y = glyph.origin.y + dy * kOriginTolerance;
                const int64_t key = CellKey(x, y);
                auto it = std::lower_bound(cells.begin(), cells.end(), key,
                                           [](const Cell& cell, int64_t k) { return cell.first < k; });
                for (; it != cells.end() && it->first == key && !match; ++it) {
                    const OriginalGlyph& original = *it->second;
                    match = std::fabs(original.origin.x - glyph.origin.x) <= kOriginTolerance &&
                        std::fabs(original.origin.y - glyph.origin.y) <= kOriginTolerance &&
                        (!sameFonts || original.fontObject == 0 || font == 0 || original.fontObject == font);
                }
            }
        }
        if (match)
            found.push_back(glyph);
    }
    return found;
}

content::Colour RgbOf(uint32_t argb)
{
    content::Colour colour;
    colour.space = content::NamedRes{"DeviceRGB", {}};
    colour.values = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f};
    return colour;
}

std::string CodeBytes(const GlyphCode& code)
{
    std::string bytes;
    for (int i = code.bytes - 1; i >= 0; --i)
        bytes += static_cast<char>((code.code >> (8 * i)) & 0xFF);
    return bytes;
}

// The TJ items of the visible glyphs of run from first to last (exclusive), starting at the run's
// origin: codes, and numbers for the gaps between the fonts' own advances and the laid-out places.
std::vector<content::TextItem> ItemsOf(const GlyphRun& run, size_t first, size_t last)
{
    // One text-space unit along the baseline is size * |(a, b)| / 1000 points.
    const double unit = run.size * std::hypot(run.a, run.b) / 1000.0;
    std::vector<content::TextItem> items;
    double pen = 0;
    for (size_t i = first; i < last; ++i) {
        const RunGlyph& glyph = run.glyphs[i];
        if (!glyph.visible)
            continue;
        const double gap = glyph.x - pen;
        if (std::fabs(gap) > 0.0005 && unit > 0)
            items.push_back(content::TextItem{{}, static_cast<float>(-gap / unit)});
        if (items.empty() || items.back().IsNumber())
            items.push_back(content::TextItem{});
        items.back().codes += CodeBytes(glyph.code);
        pen = glyph.x + glyph.code.width * unit;
    }
    return items;
}

// The text object drawing the glyphs of a run from first to last (exclusive), which share one
// rise; false when they draw nothing.
bool RunData(pdf_document* doc, pdf_obj* font, const GlyphRun& run, size_t first, size_t last,
             const std::shared_ptr<const content::MarkList>& marks, content::ObjectData* out)
{
    std::vector<content::TextItem> items = ItemsOf(run, first, last);
    if (items.empty())
        return false;
    const fz_matrix tm = {run.a, run.b, run.c, run.d, run.origin.x, run.origin.y};
    if (!content::NewTextData(doc, font, run.size, tm, std::move(items), RgbOf(run.argb), out))
        throw std::runtime_error("font not loaded");
    out->text.render = static_cast<int>(run.mode);
    out->text.rise = run.glyphs[first].rise;
    if (run.mode == RenderMode::Stroke || run.mode == RenderMode::FillStroke) {
        auto params = std::make_shared<content::GraphicsParams>(*out->params);
        params->stroke = RgbOf(run.argb);
        params->lineWidth = run.lineWidth;
        out->params = std::move(params);
    }
    if (marks)
        out->marks = marks;
    return true;
}

content::ObjectData RuleData(const FilledRect& rule, const std::shared_ptr<const content::MarkList>& marks)
{
    content::ObjectData data;
    data.kind = content::ObjectKind::Path;
    data.clips = content::NoClips();
    data.marks = marks ? marks : content::NoMarks();
    auto params = std::make_shared<content::GraphicsParams>();
    params->fill = RgbOf(rule.argb);
    data.params = std::move(params);
    data.path.ops = {'r'};
    data.path.coords = {rule.rect.left, rule.rect.bottom, rule.rect.Width(), rule.rect.Height()};
    data.paintOp.assign(1, 'f');
    return data;
}

// Where the fragment's glyphs land, in the fonts they are written with.
std::vector<OriginalGlyph> GlyphsOf(fz_context* ctx, const TextFragment& fragment,
                                    const std::map<const FontImpl*, pdf_obj*>& fontObjects)
{
    std::vector<OriginalGlyph> glyphs;
    for (const GlyphRun& run : fragment.runs) {
        const auto font = fontObjects.find(run.font.get());
        const int number =
            font != fontObjects.end() && pdf_is_indirect(ctx, font->second) ? pdf_to_num(ctx, font->second) : 0;
        const float length = std::hypot(run.a, run.b);
        const float ux = length > 0 ? run.a / length : 1, uy = length > 0 ? run.b / length : 0;
        for (const RunGlyph& glyph : run.glyphs) {
            if (glyph.visible)
                glyphs.push_back(OriginalGlyph{PointF{run.origin.x + glyph.x * ux + glyph.rise * run.c,
                                                      run.origin.y + glyph.x * uy + glyph.rise * run.d},
                                               number});
        }
    }
    return glyphs;
}

// What the page's objects are to hold to draw the fragment, its fonts written into the document.
// Throws when a font cannot be written.
std::vector<content::ObjectData> DataOf(PageImpl& page, const TextFragment& fragment,
                                        const std::shared_ptr<const content::MarkList>& marks,
                                        std::vector<OriginalGlyph>* shown)
{
    fz_context* ctx = ThreadContext();
    pdf_document* doc = page.PdfPage()->doc;
    const std::vector<std::pair<FontPtr, pdf_obj*>> fonts =
        ContentFragmentWriter::FontObjects(ctx, doc, page.Document()->Fonts(), fragment);
    if (fonts.empty() && !fragment.runs.empty())
        throw std::runtime_error("fonts not written");
    std::map<const FontImpl*, pdf_obj*> fontObjects;
    for (const auto& [font, object] : fonts)
        fontObjects[font.get()] = object;
    std::vector<content::ObjectData> objects;
    try {
        *shown = GlyphsOf(ctx, fragment, fontObjects);
        for (const GlyphRun& run : fragment.runs) {
            pdf_obj* font = fontObjects.at(run.font.get());
            // Marks placed off the baseline need a rise of their own.
            for (size_t first = 0; first < run.glyphs.size();) {
                size_t last = first + 1;
                while (last < run.glyphs.size() && run.glyphs[last].rise == run.glyphs[first].rise)
                    ++last;
                content::ObjectData data;
                if (RunData(doc, font, run, first, last, marks, &data))
                    objects.push_back(std::move(data));
                first = last;
            }
        }
        for (const FilledRect& rule : fragment.rules)
            objects.push_back(RuleData(rule, marks));
    } catch (...) {
        for (const auto& entry : fonts)
            pdf_drop_obj(ctx, entry.second);
        throw;
    }
    for (const auto& entry : fonts)
        pdf_drop_obj(ctx, entry.second);
    return objects;
}

// The page's filled rectangles that draw underlines written earlier.
std::vector<PageObjectImpl*> FindRules(PageObjectList& list, const std::vector<FloatRect>& rules)
{
    std::vector<PageObjectImpl*> found;
    for (PageObjectImpl* object : list.Objects()) {
        const content::ObjectData& data = object->Data();
        if (data.kind != content::ObjectKind::Path || data.path.ops != std::vector<char>{'r'} ||
            data.path.coords.size() != 4)
            continue;
        const auto& c = data.path.coords;
        for (const FloatRect& rule : rules) {
            if (std::fabs(c[0] - rule.left) < kOriginTolerance && std::fabs(c[1] - rule.bottom) < kOriginTolerance &&
                std::fabs(c[2] - rule.Width()) < kOriginTolerance &&
                std::fabs(c[3] - rule.Height()) < kOriginTolerance) {
                found.push_back(object);
                break;
            }
        }
    }
    return found;
}

// Removes the codes of the found glyphs from their objects, keeping each touched object's data
// for putting it back. The codes of one object go from the last to the first, so that the
// indexes of those still to go stay right.
bool RemoveGlyphs(PageObjectList& list, const std::vector<PageGlyph>& glyphs,
                  std::vector<std::pair<PageObjectImpl*, content::ObjectData>>& touched)
{
    std::map<int, std::vector<int>> codesOf;
    for (const PageGlyph& glyph : glyphs)
        codesOf[glyph.object].push_back(glyph.code);
    for (auto& [index, codes] : codesOf) {
        PageObjectImpl* object = list.At(index);
        if (!object)
            return false;
        touched.emplace_back(object, object->Data());
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        for (size_t end = codes.size(); end > 0;) {
            size_t start = end - 1;
            while (start > 0 && codes[start - 1] == codes[start] - 1)
                --start;
            if (object->RemoveGlyphCodes(codes[start], static_cast<int>(end - start)) != PD_OK)
                return false;
            end = start;
        }
    }
    return true;
}

// Whether a glyph drawn by a form lies in the object's bounds.
bool DrawsAGlyphOf(PageObjectImpl* object, const std::vector<OriginalGlyph>& originals)
{
    if (object->Data().kind != content::ObjectKind::Form)
        return false;
    FloatRect bounds;
    if (object->GetBounds(&bounds) != PD_OK)
        return false;
    return std::any_of(originals.begin(), originals.end(), [&](const OriginalGlyph& glyph) {
        return glyph.inForm && glyph.origin.x >= bounds.left - kOriginTolerance &&
            glyph.origin.x <= bounds.right + kOriginTolerance && glyph.origin.y >= bounds.bottom - kOriginTolerance &&
            glyph.origin.y <= bounds.top + kOriginTolerance;
    });
}

// Puts the content of the form at index in its place on the page (inside the open batch).
bool OpenForm(PageImpl& page, PageObjectList& list, int index)
{
    PageObjectImpl* form = list.At(index);
    int textObjects = 0;
    for (PageObjectImpl* object : list.Objects())
        textObjects = std::max(textObjects, object->Data().textObject);
    DocumentImpl* document = page.Document();
    BoundedWork work(WorkKind::Page, {document ? document->PageWork() : nullptr});
    content::ParseResult parsed =
        content::ParseFormContent(ThreadContext(), page.PdfPage()->doc, form->Data(), textObjects, work.Cookie());
    if (!parsed.complete || work.OverBound() || work.Aborted() || list.Remove(form) != PD_OK)
        return false;
    for (size_t i = 0; i < parsed.objects.size(); ++i) {
        auto* object = new PageObjectImpl(std::move(parsed.objects[i]));
        if (list.Insert(index + static_cast<int>(i), object) != PD_OK) {
            delete object;  // still free: the list did not take it
            return false;
        }
    }
    return true;
}

// Text drawn by a form is the form's, not the page's: the forms that draw the paragraph's glyphs
// (and the forms those draw, level by level) are replaced by their content on this page, so that
// its glyphs are among the page's own. The form XObjects stay as they are for whoever else draws
// them. False when a form's content could not be read through.
bool OpenFormsOf(PageImpl& page, PageObjectList& list, const std::vector<OriginalGlyph>& originals)
{
    if (std::none_of(originals.begin(), originals.end(), [](const OriginalGlyph& glyph) { return glyph.inForm; }))
        return true;
    for (int level = 0; level < content::kMaxOpenedFormDepth; ++level) {
        bool opened = false;
        for (int i = list.Count() - 1; i >= 0; --i) {
            if (!DrawsAGlyphOf(list.At(i), originals))
                continue;
            if (!OpenForm(page, list, i))
                return false;
            opened = true;
        }
        if (!opened)
            break;
    }
    return true;
}

// Where the paragraph's objects go, and the marked content they belong to.
int PlaceOf(PageObjectList& list, const ParagraphOnPage& onPage, const std::vector<PageGlyph>& originals,
            std::shared_ptr<const content::MarkList>* marks)
{
    if (!originals.empty()) {
        // Right after the object of its first glyph, inside the marked content of its last:
        // MuPDF draws or hides the text of a text object as a whole, as the marked content in
        // effect at its end says, so that is the one the paragraph was shown or hidden by.
        int first = originals.front().object;
        int last = first;
        for (const PageGlyph& glyph : originals) {
            first = std::min(first, glyph.object);
            last = std::max(last, glyph.object);
        }
        *marks = list.At(last)->Data().marks;
        return first + 1;
    }
    for (PageObjectImpl* object : onPage.objects) {
        const int index = list.IndexOf(object);
        if (index >= 0)
            return index;
    }
    return onPage.index >= 0 ? std::min(onPage.index, list.Count()) : list.Count();
}

}  // namespace

bool ParagraphWriter::Write(PageImpl& page, ParagraphOnPage& onPage, const std::vector<OriginalGlyph>& originals,
                            const TextFragment* fragment)
{
    if (!page.PdfPage() || !page.Document() || !ThreadContext())
        return false;
    PageObjectList& list = page.Objects();
    if (list.Status() != PD_CONTENT_EDITABLE)
        return false;
    const std::vector<PageObjectImpl*> order = list.Order();
    list.BeginBatch();
    // Nothing was written: the list goes back to what the content still holds.
    auto abandon = [&] {
        list.AbandonBatch();
        list.RestoreOrder(order);
        return false;
    };
    if (!onPage.originalTaken && !OpenFormsOf(page, list, originals))
        return abandon();
    // What the paragraph shows on the page now: its objects, or glyphs found by their places
    // (its original glyphs before it was first written; those written last when the page's
    // content was read again without recognising its objects).
    const bool lost = onPage.originalTaken && !StillOnPage(onPage);
    const std::vector<OriginalGlyph>* toFind = !onPage.originalTaken ? &originals : lost ? &onPage.shown : nullptr;
    // A page put back from a snapshot holds copies of the fonts, under new numbers.
    const std::vector<PageGlyph> found = toFind ? FindOriginals(list, *toFind, !lost) : std::vector<PageGlyph>();
    const std::vector<PageObjectImpl*> lostRules =
        lost ? FindRules(list, onPage.shownRules) : std::vector<PageObjectImpl*>();
    std::shared_ptr<const content::MarkList> marks = onPage.marks;
    int index = PlaceOf(list, onPage, found, &marks);
    std::vector<content::ObjectData> data;
    std::vector<OriginalGlyph> shown;
    try {
        if (fragment)
            data = DataOf(page, *fragment, marks, &shown);
    } catch (...) {
        return abandon();
    }

    std::vector<std::pair<PageObjectImpl*, content::ObjectData>> touched;
    // Objects to take the new drawing: those this write takes off the page and those it took off
    // before. One of its objects that someone else took off the page (the program deleting an
    // underline, say) may still be held there for an undo, so it is left alone.
    std::vector<PageObjectImpl*> pool;
    for (PageObjectImpl* object : onPage.objects) {
        if (object->OnPage())
            pool.push_back(object);
    }
    pool.insert(pool.end(), onPage.spare.begin(), onPage.spare.end());
    std::vector<PageObjectImpl*> written, made;
    bool ok = true;
    try {
        ok = RemoveGlyphs(list, found, touched);
        // Text objects left without glyphs go (they would write nothing, and a page read again
        // after a save could not match them).
        for (const auto& entry : touched) {
            const int at = list.IndexOf(entry.first);
            if (ok && at >= 0 && entry.first->CountGlyphCodes() == 0) {
                ok = list.Remove(entry.first) == PD_OK;
                if (at < index)
                    --index;
            }
        }
        std::vector<PageObjectImpl*> leaving = onPage.objects;
        leaving.insert(leaving.end(), lostRules.begin(), lostRules.end());
        for (PageObjectImpl* object : leaving) {
            const int at = list.IndexOf(object);
            if (ok && at >= 0) {
                ok = list.Remove(object) == PD_OK;
                if (at < index)
                    --index;
            }
        }
        for (size_t i = 0; ok && i < data.size(); ++i) {
            // An object of the same kind it had before, else a new one.
            auto recycled = std::find_if(pool.begin(), pool.end(),
                                         [&](PageObjectImpl* object) { return object->Data().kind == data[i].kind; });
            PageObjectImpl* object = nullptr;
            const bool fresh = recycled == pool.end();
            if (fresh) {
                object = new PageObjectImpl(std::move(data[i]));
            } else {
                object = *recycled;
                pool.erase(recycled);
                touched.emplace_back(object, object->Data());
                object->SetData(std::move(data[i]));
            }
            ok = list.Insert(index + static_cast<int>(i), object) == PD_OK;
            if (fresh && !ok)
                delete object;  // still free: the list did not take it
            else if (fresh)
                made.push_back(object);
            if (ok)
                written.push_back(object);
        }
    } catch (...) {
        ok = false;
    }
    if (ok)
        ok = list.EndBatch();
    else
        list.AbandonBatch();
    if (!ok) {
        // Nothing was written: the list goes back to what the content still holds, and the
        // objects made on the way wait to be used next time.
        for (auto it = touched.rbegin(); it != touched.rend(); ++it)
            it->first->SetData(std::move(it->second));
        list.RestoreOrder(order);
        onPage.spare.insert(onPage.spare.end(), made.begin(), made.end());
        return false;
    }
    onPage.originalTaken = true;
    onPage.objects = std::move(written);
    onPage.spare = std::move(pool);
    onPage.index = index;
    onPage.marks = marks;
    onPage.shown = std::move(shown);
    onPage.shownRules.clear();
    if (fragment) {
        for (const FilledRect& rule : fragment->rules)
            onPage.shownRules.push_back(rule.rect);
    }
    return true;
}

int ParagraphWriter::IndexAbove(PageImpl& page, const ParagraphOnPage& onPage,
                                const std::vector<OriginalGlyph>& originals)
{
    PageObjectList& list = page.Objects();
    int above = -1;
    if (!onPage.originalTaken) {
        for (const PageGlyph& glyph : FindOriginals(list, originals))
            above = std::max(above, glyph.object + 1);
    }
    for (PageObjectImpl* object : onPage.objects)
        above = std::max(above, list.IndexOf(object) + 1);
    return above > 0 ? above : list.Count();
}

bool ParagraphWriter::StillOnPage(const ParagraphOnPage& onPage)
{
    return std::all_of(onPage.objects.begin(), onPage.objects.end(),
                       [](const PageObjectImpl* object) { return object->OnPage(); });
}

}  // namespace orvend::engine
