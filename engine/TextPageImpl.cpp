/*
 * Serves the text of one page to callers by character index: strings, boxes, directions, word
 * edges, hits by point and find. The first load runs the extraction once, keeps the resulting
 * layout and lets go of the MuPDF page and display list; a page built from a finished layout
 * starts out loaded. The queries do not load by themselves, so until then they see a page without
 * characters. Find collects its matches up front and then moves a cursor over them, and rectangles
 * are computed by one call and read one by one through another.
 */
#include "engine/TextPageImpl.h"

#include <algorithm>

#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/UnicodeText.h"

namespace orvend::engine {

// Takes its own references to the page and its display list, as the extraction runs only when Load
// is called.
TextPageImpl::TextPageImpl(PageImpl* page)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !page)
        return;
    m_page = fz_keep_page(ctx, page->FzPage());
    m_content = fz_keep_display_list(ctx, page->ContentList());
    if (page->Document())
        m_pageWork = page->Document()->PageWork();
}

TextPageImpl::TextPageImpl(std::shared_ptr<const TextLayout> layout)
    : m_loaded(true), m_loadStatus(PD_OK), m_layout(std::move(layout))
{
}

TextPageImpl::~TextPageImpl()
{
    DropSource();
    // Moved, not copied: a second holder here would raise the use count above one and the arrays
    // would not be recycled.
    RecycleTextLayout(std::move(m_layout));
}

TextPageImpl* TextPageImpl::From(IPD_TextPage* textPage)
{
    return static_cast<TextPageImpl*>(textPage);
}

// Runs after loading and again on destruction; the nulled pointers make the second run harmless.
void TextPageImpl::DropSource()
{
    fz_context* ctx = ThreadContext();
    if (!ctx)
        return;
    fz_drop_display_list(ctx, m_content);
    fz_drop_page(ctx, m_page);
    m_content = nullptr;
    m_page = nullptr;
}

void TextPageImpl::Release()
{
    delete this;
}

int TextPageImpl::Load()
{
    if (m_loaded)
        return m_loadStatus;
    {
        // Must outlive the extraction and the status query, since the extraction picks up its
        // cookie from the work running on this thread.
        BoundedWork work(WorkKind::Page, {m_pageWork});
        m_layout = ExtractTextLayout(ThreadContext(), m_page, m_content);  // under the work's cookie
        m_loadStatus = work.Status(m_layout ? PD_OK : PD_ERROR);
    }
    // Text cut short is not the page's text: the page reads as one without characters, and
    // asking again does not run the work again.
    if (m_loadStatus != PD_OK)
        m_layout = nullptr;
    m_loaded = true;
    // The characters are all the text page needs from now on.
    DropSource();
    m_pageWork.reset();
    return m_loadStatus;
}

int TextPageImpl::IsLoaded()
{
    return m_loaded ? 1 : 0;
}

std::shared_ptr<const TextLayout> TextPageImpl::Layout()
{
    Load();
    return m_layout;
}

int TextPageImpl::CountChars()
{
    return m_layout ? static_cast<int>(m_layout->chars.size()) : 0;
}

// Also false while there is no layout, so callers may use m_layout once this has answered true.
bool TextPageImpl::IsCharIndex(int index) const
{
    return m_layout && index >= 0 && index < static_cast<int>(m_layout->chars.size());
}

// Needs valid indexes with first <= last. The pointer returned holds only until the next call that
// builds text.
const char* TextPageImpl::KeepText(int first, int last)
{
    // The string's memory is kept from call to call.
    m_text.clear();
    m_layout->AppendText(first, last, m_text);
    return m_text.c_str();
}

const char* TextPageImpl::GetTextRange(int first, int last)
{
    if (!IsCharIndex(first) || !IsCharIndex(last))
        return nullptr;
    if (first > last)
        std::swap(first, last);
    return KeepText(first, last);
}

const char* TextPageImpl::GetText(int start, int count)
{
    if (!IsCharIndex(start) || count < 1)
        return nullptr;
    // Added as long long so that a huge count cannot overflow, then cut at the last character: of
    // 100 characters, start 95 and count 10 give 95 to 99.
    const int last = static_cast<int>(std::min<long long>(static_cast<long long>(start) + count - 1, CountChars() - 1));
    return KeepText(start, last);
}

int TextPageImpl::GetCharBox(int index, PointF* upperLeft, PointF* lowerRight)
{
    if (!IsCharIndex(index))
        return PD_ERROR;
    const FloatRect& box = m_layout->chars[index].box;
    if (upperLeft)
        *upperLeft = PointF{box.left, box.top};
    if (lowerRight)
        *lowerRight = PointF{box.right, box.bottom};
    return PD_OK;
}

int TextPageImpl::GetCharDirection(int index, PointF* direction)
{
    if (!IsCharIndex(index))
        return PD_ERROR;
    if (direction)
        *direction = m_layout->lines[m_layout->chars[index].line].direction;
    return PD_OK;
}

int TextPageImpl::GetCharIndexAtPos(const PointF& point, float xTolerance, float yTolerance)
{
    if (!m_layout || m_layout->chars.empty())
        return -1;
    return m_layout->CharAtPoint(point, xTolerance, yTolerance, 0, CountChars() - 1);
}

// With boundaries at 4 and 7, index 4 gives 4 backward but 7 forward, since forward starts one
// further on. The loops check no bounds and rely on IsWordBoundaryAt holding at 0 and at the end
// of the text.
int TextPageImpl::GetWordBoundary(int index, int direction)
{
    if (!IsCharIndex(index))
        return -1;
    std::vector<int> codes;
    codes.reserve(m_layout->chars.size());
    for (const TextChar& ch : m_layout->chars)
        codes.push_back(ch.code);
    size_t i = static_cast<size_t>(index);
    if (direction < 0) {
        while (!IsWordBoundaryAt(codes, i))
            --i;
        return static_cast<int>(i);
    }
    ++i;
    while (!IsWordBoundaryAt(codes, i))
        ++i;
    return static_cast<int>(i);
}

int TextPageImpl::CountRangeRects(int first, int last)
{
    m_rangeRects.clear();
    if (!IsCharIndex(first) || !IsCharIndex(last))
        return 0;
    if (first > last)
        std::swap(first, last);
    m_rangeRects = m_layout->LineRects(first, last);
    return static_cast<int>(m_rangeRects.size());
}

int TextPageImpl::GetRangeRect(int index, FloatRect* out)
{
    if (!out || index < 0 || index >= static_cast<int>(m_rangeRects.size()))
        return PD_ERROR;
    *out = m_rangeRects[index];
    return PD_OK;
}

// While no match is current, m_gap is the match FindNext would take, and FindPrev takes the one
// before. With matches at 5, 20 and 40, start 20 sets it to 1: next finds 20, previous finds 5. A
// negative start puts it behind the last match, for searching backward.
int TextPageImpl::FindStart(const char* pattern, int flags, int start)
{
    m_matches.clear();
    m_matchRects.clear();
    m_current = -1;
    m_gap = 0;
    const std::vector<int> codes = DecodeUtf8(pattern);
    if (!m_layout || codes.empty())
        return PD_ERROR;
    m_matches = FindMatches(*m_layout, codes, (flags & PD_FIND_MATCH_CASE) != 0, (flags & PD_FIND_WHOLE_WORDS) != 0);
    if (start < 0) {
        m_gap = static_cast<int>(m_matches.size());
    } else {
        const auto next =
            std::find_if(m_matches.begin(), m_matches.end(), [start](const TextMatch& m) { return m.first >= start; });
        m_gap = static_cast<int>(next - m_matches.begin());
    }
    return m_matches.empty() ? 0 : 1;
}

int TextPageImpl::MakeCurrent(int match)
{
    m_current = match;
    const TextMatch& found = m_matches[match];
    m_matchRects = m_layout->LineRects(found.first, found.last);
    return 1;
}

int TextPageImpl::FindNext()
{
    m_matchRects.clear();
    const int next = m_current >= 0 ? m_current + 1 : m_gap;
    if (next < static_cast<int>(m_matches.size()))
        return MakeCurrent(next);
    // The cursor rests behind the last match, so a following FindPrev finds that match again.
    m_current = -1;
    m_gap = static_cast<int>(m_matches.size());
    return -1;
}

int TextPageImpl::FindPrev()
{
    m_matchRects.clear();
    const int previous = m_current >= 0 ? m_current - 1 : m_gap - 1;
    if (previous >= 0 && previous < static_cast<int>(m_matches.size()))
        return MakeCurrent(previous);
    // Likewise rests before the first match, but reports 0 where FindNext reports -1.
    m_current = -1;
    m_gap = 0;
    return 0;
}

// Gives the character index at which the match begins, not its number among the matches.
int TextPageImpl::GetMatchIndex()
{
    return m_current >= 0 ? m_matches[m_current].first : -1;
}

int TextPageImpl::CountMatchRects()
{
    return static_cast<int>(m_matchRects.size());
}

int TextPageImpl::GetMatchRect(int index, FloatRect* out)
{
    if (!out || index < 0 || index >= static_cast<int>(m_matchRects.size()))
        return PD_ERROR;
    *out = m_matchRects[index];
    return PD_OK;
}

}  // namespace orvend::engine
