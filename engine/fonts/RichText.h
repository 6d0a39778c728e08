#pragma once
// Internal to the engine: the rich-text model of an editable paragraph, a plain value that undo
// items copy whole. Characters carry a style (font, size, colour, bold, italic, underline, script);
// hard line breaks split the text into segments, each with its alignment. A paragraph read from a
// page starts in "original" form: its characters are those of the page's text (line ends
// included) at the places the page shows them. An edit that needs a new layout keeps the page's
// line ends and the places of the lines it did not touch; only a change of the alignment turns it
// into laid-out form, where line ends that only wrapped become spaces (or nothing, after a
// hyphen or between CJK characters) and the layout breaks lines itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/fonts/FontImpl.h"
#include "engine/fonts/TextFragment.h"

namespace orvend::engine {

enum class Alignment : int { Left = 0, Centre = 1, Right = 2, Justify = 3 };

struct TextStyle {
    FontPtr font;
    float size = 12;  // points
    uint32_t argb = 0xFF000000;
    bool bold = false;  // shown bold: a bold face, or synthesised by stroking the outline
    bool italic = false;  // shown slanted: an italic face, or synthesised by a skewed text matrix
    bool underline = false;
    int script = 0;  // 0 normal, 1 superscript, 2 subscript
    RenderMode mode = RenderMode::Fill;  // the page's own mode (invisible OCR text stays invisible)
    float hscale = 1;  // horizontal scale of the page text's matrix
    float skew = 0;  // slant of the page text's matrix (tangent)
    bool operator==(const TextStyle&) const = default;
};

// How a line end of the page's text joins the lines once the paragraph is laid out anew.
enum class LineJoin : uint8_t { Space, Nothing, HardBreak };

struct RichChar {
    char32_t code = 0;
    int style = 0;  // index into ParagraphState::styles
    int originalGlyph = -1;  // glyph on the page (-1 for new text)
    bool joined = false;  // drawn by the glyph of the character before it
    bool hardBreak = false;  // a line break typed or kept ('\n')
    bool pageLineEnd = false;  // a line end of the page's text (original form only)
    LineJoin join = LineJoin::Space;  // for page line ends
    // The page character it still is (an index into ParagraphState::pageLines), -1 for new text and
    // for characters whose edit needs them laid out anew; lines whose characters all still are
    // their page's keep the page's places after an edit.
    int placed = -1;
};

// Where the page shows a character of an original paragraph.
struct PlacedChar {
    PointF origin;  // baseline start in page space
    FloatRect box;
};

// One line of an original paragraph: characters first..last (its line end excluded).
struct PlacedLine {
    int first = 0, last = 0;
    FloatRect box;
};

struct OriginalGeometry {
    std::vector<PlacedChar> chars;  // one per character of the original text
    std::vector<PlacedLine> lines;
    FloatRect box;
};

struct ParagraphState {
    std::vector<RichChar> chars;
    std::vector<TextStyle> styles;  // never empty: styles[0] is the style of an empty paragraph
    std::vector<Alignment> alignments;  // one per segment (hard breaks + 1)
    // The frame: lines start at left, the first baseline lies at baseline; width is the wrap width
    // (ignored with autoWidth, whose lines break only at hard breaks).
    float left = 0, baseline = 0, width = 0;
    bool autoWidth = false;
    float lineSpacing = 1.2f;  // baseline distance as a multiple of the line's largest font size
    std::shared_ptr<const OriginalGeometry> original;  // set while in original form
    // The page's lines, kept once the paragraph is edited: lines the edits did not touch stay where
    // the page has them, and only the lines from an edit to where its reflow meets them again are
    // laid out anew. Null for new paragraphs and once the whole paragraph was laid out anew.
    std::shared_ptr<const OriginalGeometry> pageLines;
    float dx = 0, dy = 0;  // moves applied to an original paragraph still in original form
    int editPosition = 0;

    bool IsOriginal() const { return original != nullptr; }
    bool KeepsPageLines() const { return !original && pageLines != nullptr; }
    int Count() const { return static_cast<int>(chars.size()); }
    const TextStyle& StyleOf(int index) const
    {
        return styles[static_cast<size_t>(chars[static_cast<size_t>(index)].style)];
    }
    // The index of an equal style in the table, added when missing.
    int Intern(const TextStyle& style);
    // The segment (0-based) a position lies in.
    int SegmentOf(int position) const;
};

}  // namespace orvend::engine
