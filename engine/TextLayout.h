#pragma once
// Internal to the engine: the characters, lines and blocks of a page's text in page space,
// extracted once from MuPDF's structured text and shared by the text page and the
// logical-structure analyser, so that both count characters the same way.
//
// Characters are numbered in reading order (MuPDF's blocks, their lines, their characters).
// After every line but the page's last one comes one line-end character that the engine
// adds itself: it reads as "\r\n" in extracted text and as white space in find, has a
// zero-width box at the end of its line, and is never hit by a point.
#include <mupdf/fitz.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"

namespace orvend::engine {

struct TextChar {
    int code = 0;  // Unicode code point; '\n' for a line end
    FloatRect box;  // page space; zero width for a line end
    int line = 0;  // index of the line it belongs to (a line end belongs to the line it ends)
    bool lineEnd = false;
};

struct TextLine {
    int first = 0;  // first character
    int last = 0;  // last character of the line's own text (its line end excluded)
    int block = 0;
    FloatRect box;  // page space
    PointF direction{1, 0};  // unit vector of the baseline in page space
};

struct TextBlock {
    int firstLine = 0;
    int lastLine = 0;
    FloatRect box;  // page space
};

struct TextLayout {
    std::vector<TextChar> chars;
    std::vector<TextLine> lines;
    std::vector<TextBlock> blocks;

    // The text of characters first..last (inclusive, within range) as UTF-8.
    std::string Text(int first, int last) const;
    // The same, appended to text.
    void AppendText(int first, int last, std::string& text) const;

    // Bytes the arrays hold, used or not.
    size_t CapacityBytes() const;

    // One rectangle for each line that characters first..last (inclusive, within range)
    // touch: the box of those characters within the line. A range of line ends only has none.
    std::vector<FloatRect> LineRects(int first, int last) const;

    // The character (line ends excluded) among first..last whose box holds the point, else
    // the nearest within the tolerances; -1 when none. On an edge shared by two boxes the
    // character that begins there wins.
    int CharAtPoint(const PointF& point, float xTolerance, float yTolerance, int first, int last) const;
};

// Called for every character as it is added to the layout, in order: with MuPDF's character and
// line, or with nulls for a line end the engine adds.
using StextCharObserver = std::function<void(const fz_stext_char* ch, const fz_stext_line* line)>;

// Runs the page's content into the structured-text device it is given, in the space MuPDF's own run
// of the page uses; it may throw MuPDF errors. Lets a caller watch the same interpretation.
using StextContentRunner = std::function<void(fz_context* ctx, fz_device* textDevice)>;

// Extracts the text of a page's content (annotations are not part of it). content is the
// page's parsed display list when it has one (it is replayed instead of interpreting the page
// again); the result is null when MuPDF fails. run, when given, interprets the page instead.
// Every array is allocated once, at the size the structured text asks for; the arrays of the
// last layout recycled on the calling thread are filled again when they are large enough.
std::shared_ptr<const TextLayout> ExtractTextLayout(fz_context* ctx, fz_page* page, fz_display_list* content,
                                                    const StextCharObserver& observe = {},
                                                    const StextContentRunner& run = {});

// The matrix from MuPDF's page space (y down, /Rotate applied) to the page's PDF user space.
fz_matrix ToPageSpace(fz_context* ctx, fz_page* page);

// Hands a layout that is no longer needed back to the calling thread, whose next extraction
// reuses its memory. Does nothing while someone else still holds the layout.
void RecycleTextLayout(std::shared_ptr<const TextLayout> layout);

// Distance from a point to a rectangle along each axis (0 inside or on the edge).
float AxisDistance(float value, float low, float high);

// The union of two rectangles, an empty one (all zero) counting as nothing.
FloatRect UniteRects(const FloatRect& a, const FloatRect& b);

}  // namespace orvend::engine
