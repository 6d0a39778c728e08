#pragma once
// Internal to the engine: the MuPDF-backed IPD_TextPage.
#include <mupdf/fitz.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/IPD_TextPage.h"
#include "engine/TextLayout.h"
#include "engine/TextSearch.h"

namespace orvend::engine {

class PageImpl;
class WorkGroup;

class TextPageImpl final : public IPD_TextPage {
public:
    // Keeps its own references to the page's MuPDF page and parsed content, so that the text
    // page may be loaded and used after the engine page was released.
    explicit TextPageImpl(PageImpl* page);
    // A text page of characters read already (loaded, as a successful Load leaves it).
    explicit TextPageImpl(std::shared_ptr<const TextLayout> layout);
    ~TextPageImpl() override;
    TextPageImpl(const TextPageImpl&) = delete;
    TextPageImpl& operator=(const TextPageImpl&) = delete;

    static TextPageImpl* From(IPD_TextPage* textPage);

    // The extracted characters, loading them first when needed; null when unreadable.
    std::shared_ptr<const TextLayout> Layout();

    void Release() override;
    int Load() override;
    int IsLoaded() override;
    int CountChars() override;
    const char* GetTextRange(int first, int last) override;
    const char* GetText(int start, int count) override;
    int GetCharBox(int index, PointF* upperLeft, PointF* lowerRight) override;
    int GetCharDirection(int index, PointF* direction) override;
    int GetCharIndexAtPos(const PointF& point, float xTolerance, float yTolerance) override;
    int GetWordBoundary(int index, int direction) override;
    int CountRangeRects(int first, int last) override;
    int GetRangeRect(int index, FloatRect* out) override;
    int FindStart(const char* pattern, int flags, int start) override;
    int FindNext() override;
    int FindPrev() override;
    int GetMatchIndex() override;
    int CountMatchRects() override;
    int GetMatchRect(int index, FloatRect* out) override;

private:
    bool IsCharIndex(int index) const;
    const char* KeepText(int first, int last);
    int MakeCurrent(int match);
    void DropSource();

    fz_page* m_page = nullptr;
    fz_display_list* m_content = nullptr;
    bool m_loaded = false;
    int m_loadStatus = PD_ERROR;
    std::shared_ptr<WorkGroup> m_pageWork;  // the page's document's, while the source is kept
    std::shared_ptr<const TextLayout> m_layout;
    std::string m_text;
    std::vector<FloatRect> m_rangeRects;
    std::vector<TextMatch> m_matches;
    // The current match (index into m_matches), or -1 when none is current; then m_gap is the
    // place between matches where the search stands: the number of matches before it.
    int m_current = -1;
    int m_gap = 0;
    std::vector<FloatRect> m_matchRects;
};

}  // namespace orvend::engine
