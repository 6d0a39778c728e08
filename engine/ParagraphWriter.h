#pragma once
// Internal to the engine: puts an edited paragraph into its page's content. The glyphs the
// paragraph had on the page are taken out of their text objects (the glyphs that stay do not
// move), the objects written for it earlier are taken off the page, and its text goes in as new
// text objects (and a filled rectangle per underline) in the fonts it needs, all in one write of
// the page. Nothing changes when the page cannot take it.
#include <memory>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/content/ContentState.h"
#include "engine/fonts/TextFragment.h"

namespace orvend::engine {

namespace content {
class PageObjectImpl;
class PageObjectList;
}  // namespace content

class PageImpl;

// A glyph of a paragraph as the page drew it when the paragraph was read.
struct OriginalGlyph {
    PointF origin;  // on the baseline, page space
    int fontObject = 0;  // object number of its font dictionary; 0 when it has none
    bool inForm = false;  // drawn by a form XObject of the page, not by the page's own content
};

// What a paragraph has on its page.
struct ParagraphOnPage {
    bool originalTaken = false;  // the glyphs it was read from are out of the page's content
    std::vector<content::PageObjectImpl*> objects;  // written for it, in painting order
    // Objects it wrote earlier and no longer needs, off the page: the next write takes its objects
    // from these first, so that however long a paragraph is edited its objects stay as many as
    // its text needs at most (the page keeps every object it ever held).
    std::vector<content::PageObjectImpl*> spare;
    // Where its objects go in the painting order when it has none on the page; -1: on top.
    int index = -1;
    // The marked-content sequences its text belonged to (so that a tagged page keeps its tags).
    std::shared_ptr<const content::MarkList> marks;
    // Where the glyphs and underlines written last lie: should the page read its content again
    // without recognising the objects (a page snapshot put back), they are found by place.
    std::vector<OriginalGlyph> shown;
    std::vector<FloatRect> shownRules;
};

class ParagraphWriter {
public:
    // Writes fragment in place of what the paragraph has on the page; a null fragment takes the
    // paragraph off the page. False when the page cannot take it (page and onPage unchanged).
    // What the paragraph had on the page is found by its objects, or, when the page no longer
    // holds them, by the places of its glyphs (originals before its first write). Before its
    // first write, the forms that draw its glyphs are replaced by their content on this page (the
    // forms themselves, which other pages may draw, stay as they are).
    static bool Write(PageImpl& page, ParagraphOnPage& onPage, const std::vector<OriginalGlyph>& originals,
                      const TextFragment* fragment);

    // The index in the page's object list from which on objects are painted over the paragraph.
    static int IndexAbove(PageImpl& page, const ParagraphOnPage& onPage, const std::vector<OriginalGlyph>& originals);

    // True when every object written for the paragraph is still on the page (false after the
    // page's content was replaced by someone else).
    static bool StillOnPage(const ParagraphOnPage& onPage);
};

}  // namespace orvend::engine
