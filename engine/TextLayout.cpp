#include "engine/TextLayout.h"

#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/BoundedWork.h"
#include "engine/UnicodeText.h"
#include "engine/fonts/SwappedUnicode.h"

namespace orvend::engine {
namespace {

FloatRect ToLayoutRect(const fz_rect& r)
{
    return FloatRect{r.x0, r.y0, r.x1, r.y1};
}

// Bytes of a code point in UTF-8 as AppendUtf8 writes it (what is no character becomes U+FFFD).
size_t Utf8Length(int c)
{
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 3;
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes the code point as AppendUtf8 does; returns the bytes written (Utf8Length).
size_t WriteUtf8(char* out, int c)
{
    if (c >= 0 && c < 0x80) {
        *out = static_cast<char>(c);
        return 1;
    }
    std::string encoded;
    AppendUtf8(encoded, c);
    std::memcpy(out, encoded.data(), encoded.size());
    return encoded.size();
}

bool IsNothing(const FloatRect& r)
{
    return r == FloatRect{};
}

fz_stext_page* RunStructuredText(fz_context* ctx, fz_page* page, fz_display_list* content,
                                 const StextContentRunner& run)
{
    // Spaces between separated words are inferred (FZ_STEXT_INHIBIT_SPACES is off) so that
    // words stay apart in copied text and whole-word find; ligatures are split into their
    // letters so that find sees them. The bounded work running on this thread (if any) can stop
    // the run through its cookie. Text off the page is left out by the layout (OnThePage), not
    // by MuPDF's clip: that bounds every glyph's outline, a sixth of the extraction's work.
    fz_stext_options options{};
    options.flags = 0;
    fz_stext_page* text =
        fz_new_stext_page(ctx, content ? fz_bound_display_list(ctx, content) : fz_bound_page(ctx, page));
    fz_device* device = nullptr;
    fz_var(device);
    fz_try(ctx)
    {
        device = fz_new_stext_device(ctx, text, &options);
        ReadUnswapped(device);
        if (run)
            run(ctx, device);
        else if (content)
            fz_run_display_list(ctx, content, device, fz_identity, fz_infinite_rect, CurrentWorkCookie());
        else
            fz_run_page_contents(ctx, page, device, fz_identity, CurrentWorkCookie());
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
    }
    fz_catch(ctx)
    {
        fz_drop_stext_page(ctx, text);
        fz_rethrow(ctx);
    }
    return text;
}

// The page-space box of a character's quad. The map to page space only flips and turns by
// quarter turns (pdf_page_transform), so the box of the quad maps onto the box of the mapped
// quad: four points are transformed only when the map is slanted.
FloatRect QuadBoxInPageSpace(const fz_quad& quad, const fz_matrix& m)
{
    if ((m.b != 0 || m.c != 0) && (m.a != 0 || m.d != 0))
        return ToLayoutRect(fz_rect_from_quad(fz_transform_quad(quad, m)));
    const fz_rect r = fz_rect_from_quad(quad);
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (m.b == 0 && m.c == 0) {
        x0 = m.a * r.x0 + m.e, x1 = m.a * r.x1 + m.e;
        y0 = m.d * r.y0 + m.f, y1 = m.d * r.y1 + m.f;
    } else {
        x0 = m.c * r.y0 + m.e, x1 = m.c * r.y1 + m.e;
        y0 = m.b * r.x0 + m.f, y1 = m.b * r.x1 + m.f;
    }
    return FloatRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// How many entries the layout of a structured text page needs, counted before it is built so
// that every array is allocated once at its final size.
struct LayoutCounts {
    size_t chars = 0;  // line ends included
    size_t lines = 0;
    size_t blocks = 0;
};

// A character stays unless its box lies wholly outside the page's box (both in MuPDF's space).
bool OnThePage(const fz_stext_char& ch, const fz_rect& page)
{
    const fz_rect r = fz_rect_from_quad(ch.quad);
    return !(r.x1 < page.x0 || r.x0 > page.x1 || r.y1 < page.y0 || r.y0 > page.y1);
}

// Counts every character, those off the page included: the arrays are reserved, not filled.
LayoutCounts CountLayout(const fz_stext_page& text)
{
    LayoutCounts counts;
    for (const fz_stext_block* block = text.first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        bool blockHasText = false;
        for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            if (!line->first_char)
                continue;
            blockHasText = true;
            ++counts.lines;
            for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next)
                ++counts.chars;
        }
        counts.blocks += blockHasText ? 1 : 0;
    }
    if (counts.lines > 1)
        counts.chars += counts.lines - 1;
    return counts;
}

// Text pages come and go one after another (find runs through a document page by page); the
// arrays of the last one released on a thread are kept for the next one, so that extracting a
// page asks for no fresh memory. Arrays beyond this size are not kept.
constexpr size_t kMaxSpareBytes = 4u << 20;

thread_local std::shared_ptr<TextLayout> t_spareLayout;

std::shared_ptr<TextLayout> NewLayout(const LayoutCounts& counts)
{
    std::shared_ptr<TextLayout> layout = std::move(t_spareLayout);
    if (!layout)
        layout = std::make_shared<TextLayout>();
    layout->chars.clear();
    layout->lines.clear();
    layout->blocks.clear();
    layout->chars.reserve(counts.chars);
    layout->lines.reserve(counts.lines);
    layout->blocks.reserve(counts.blocks);
    return layout;
}

class LayoutBuilder {
public:
    LayoutBuilder(const fz_matrix& toPage, const fz_rect& pageBox, const LayoutCounts& counts,
                  const StextCharObserver& observe)
        : m_toPage(toPage), m_pageBox(pageBox), m_observe(observe), m_layout(NewLayout(counts))
    {
    }

    void AddBlock(const fz_stext_block& block)
    {
        const int firstLine = static_cast<int>(m_layout->lines.size());
        for (const fz_stext_line* line = block.u.t.first_line; line; line = line->next)
            AddLine(*line);
        const int lastLine = static_cast<int>(m_layout->lines.size()) - 1;
        if (lastLine < firstLine)
            return;
        TextBlock result{firstLine, lastLine, {}};
        for (int i = firstLine; i <= lastLine; ++i) {
            m_layout->lines[i].block = static_cast<int>(m_layout->blocks.size());
            result.box = UniteRects(result.box, m_layout->lines[i].box);
        }
        m_layout->blocks.push_back(result);
    }

    std::shared_ptr<const TextLayout> Finish() { return std::move(m_layout); }

private:
    void AddLine(const fz_stext_line& line)
    {
        const fz_stext_char* first = line.first_char;
        while (first && !OnThePage(*first, m_pageBox))
            first = first->next;
        if (!first)
            return;
        if (!m_layout->lines.empty())
            AddLineEnd();
        TextLine result;
        result.first = static_cast<int>(m_layout->chars.size());
        const int lineIndex = static_cast<int>(m_layout->lines.size());
        for (const fz_stext_char* ch = first; ch; ch = ch->next) {
            if (!OnThePage(*ch, m_pageBox))
                continue;
            const FloatRect box = QuadBoxInPageSpace(ch->quad, m_toPage);
            m_layout->chars.push_back(TextChar{ch->c, box, lineIndex, false});
            if (m_observe)
                m_observe(ch, &line);
            result.box = UniteRects(result.box, box);
        }
        result.last = static_cast<int>(m_layout->chars.size()) - 1;
        const fz_point dir = fz_transform_vector(line.dir, m_toPage);
        const float length = std::hypot(dir.x, dir.y);
        if (length > 0)
            result.direction = PointF{dir.x / length, dir.y / length};
        m_layout->lines.push_back(result);
    }

    // Closes the previous line with its line-end character at the end of its baseline.
    void AddLineEnd()
    {
        const int lineIndex = static_cast<int>(m_layout->lines.size()) - 1;
        const TextLine& line = m_layout->lines[lineIndex];
        const FloatRect last = m_layout->chars[line.last].box;
        const bool horizontal = std::fabs(line.direction.x) >= std::fabs(line.direction.y);
        FloatRect box = last;
        if (horizontal) {
            box.left = box.right = line.direction.x >= 0 ? last.right : last.left;
        } else {
            box.bottom = box.top = line.direction.y >= 0 ? last.top : last.bottom;
        }
        m_layout->chars.push_back(TextChar{'\n', box, lineIndex, true});
        if (m_observe)
            m_observe(nullptr, nullptr);
    }

    fz_matrix m_toPage;
    fz_rect m_pageBox;
    const StextCharObserver& m_observe;
    std::shared_ptr<TextLayout> m_layout;
};

}  // namespace

void RecycleTextLayout(std::shared_ptr<const TextLayout> layout)
{
    // Only a layout nobody else holds may be written again; it was made writable by NewLayout.
    if (!layout || layout.use_count() != 1 || layout->CapacityBytes() > kMaxSpareBytes)
        return;
    t_spareLayout = std::const_pointer_cast<TextLayout>(std::move(layout));
}

// MuPDF lays pages out in its own space (y down, /Rotate applied); this maps it back to the
// page's PDF user space, in which callers give and take every point and rectangle.
fz_matrix ToPageSpace(fz_context* ctx, fz_page* page)
{
    pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page);
    if (!pdfPage)
        return fz_identity;
    fz_matrix pageCtm;
    pdf_page_transform(ctx, pdfPage, nullptr, &pageCtm);
    return fz_invert_matrix(pageCtm);
}

float AxisDistance(float value, float low, float high)
{
    if (value < low)
        return low - value;
    if (value > high)
        return value - high;
    return 0.0f;
}

FloatRect UniteRects(const FloatRect& a, const FloatRect& b)
{
    if (IsNothing(a))
        return b;
    if (IsNothing(b))
        return a;
    return FloatRect{std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
                     std::max(a.top, b.top)};
}

size_t TextLayout::CapacityBytes() const
{
    return chars.capacity() * sizeof(TextChar) + lines.capacity() * sizeof(TextLine) +
        blocks.capacity() * sizeof(TextBlock);
}

void TextLayout::AppendText(int first, int last, std::string& text) const
{
    // Sized once, then written in place.
    size_t bytes = 0;
    for (int i = first; i <= last; ++i)
        bytes += chars[i].lineEnd ? 2 : Utf8Length(chars[i].code);
    size_t at = text.size();
    text.resize(at + bytes);
    for (int i = first; i <= last; ++i) {
        if (chars[i].lineEnd) {
            text[at++] = '\r';
            text[at++] = '\n';
        } else {
            at += WriteUtf8(&text[at], chars[i].code);
        }
    }
}

std::string TextLayout::Text(int first, int last) const
{
    std::string text;
    AppendText(first, last, text);
    return text;
}

std::vector<FloatRect> TextLayout::LineRects(int first, int last) const
{
    std::vector<FloatRect> rects;
    int currentLine = -1;
    for (int i = first; i <= last; ++i) {
        const TextChar& ch = chars[i];
        if (ch.lineEnd)
            continue;
        if (ch.line != currentLine) {
            rects.push_back(ch.box);
            currentLine = ch.line;
        } else {
            rects.back() = UniteRects(rects.back(), ch.box);
        }
    }
    return rects;
}

namespace {

// How well a point hits a box: half-open containment beats touching an edge, which beats
// lying within the tolerance; smaller values are better.
struct HitScore {
    int tier = 3;
    float distance = 0;
    bool operator<(const HitScore& other) const
    {
        return tier != other.tier ? tier < other.tier : distance < other.distance;
    }
};

HitScore ScoreHit(const FloatRect& box, const PointF& p, float xTolerance, float yTolerance)
{
    const float dx = AxisDistance(p.x, box.left, box.right);
    const float dy = AxisDistance(p.y, box.bottom, box.top);
    if (dx > xTolerance || dy > yTolerance)
        return HitScore{};
    const float cx = (box.left + box.right) / 2, cy = (box.bottom + box.top) / 2;
    const float toCentre = std::hypot(p.x - cx, p.y - cy);
    if (dx == 0 && dy == 0) {
        const bool halfOpen = p.x < box.right && p.y < box.top;
        return HitScore{halfOpen ? 0 : 1, toCentre};
    }
    return HitScore{2, std::hypot(dx, dy)};
}

}  // namespace

int TextLayout::CharAtPoint(const PointF& point, float xTolerance, float yTolerance, int first, int last) const
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return -1;
    xTolerance = std::max(0.0f, xTolerance);
    yTolerance = std::max(0.0f, yTolerance);
    int best = -1;
    HitScore bestScore;
    for (int i = first; i <= last; ++i) {
        if (chars[i].lineEnd)
            continue;
        const HitScore score = ScoreHit(chars[i].box, point, xTolerance, yTolerance);
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

std::shared_ptr<const TextLayout> ExtractTextLayout(fz_context* ctx, fz_page* page, fz_display_list* content,
                                                    const StextCharObserver& observe, const StextContentRunner& run)
{
    if (!ctx || !page)
        return nullptr;
    fz_stext_page* text = nullptr;
    fz_matrix toPage = fz_identity;
    fz_var(text);
    fz_try(ctx)
    {
        text = RunStructuredText(ctx, page, content, run);
        toPage = ToPageSpace(ctx, page);
    }
    fz_catch(ctx)
    {
        fz_drop_stext_page(ctx, text);
        return nullptr;
    }
    // The structured text is plain data from here on; C++ code may run over it freely.
    std::shared_ptr<const TextLayout> layout;
    try {
        LayoutBuilder builder(toPage, text->mediabox, CountLayout(*text), observe);
        for (const fz_stext_block* block = text->first_block; block; block = block->next) {
            if (block->type == FZ_STEXT_BLOCK_TEXT)
                builder.AddBlock(*block);
        }
        layout = builder.Finish();
    } catch (const std::bad_alloc&) {
        layout = nullptr;
    }
    fz_drop_stext_page(ctx, text);
    return layout;
}

}  // namespace orvend::engine
