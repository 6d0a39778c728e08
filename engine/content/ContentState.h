#pragma once
// Internal to the engine: what one page object holds. The graphics state is split into parts
// that consecutive objects usually share (held through shared pointers to values that never
// change once made), so a page of thousands of objects keeps one copy of each state and the
// writer recognises unchanged state by pointer.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/PdfRef.h"

namespace orvend::engine::content {

// Resource categories of a resource dictionary.
enum class ResKind : uint8_t { Font, XObject, ExtGState, ColorSpace, Pattern, Shading, Properties };

// A resource as a content stream names it: the name it had where it was read (a hint for the
// writer) and the object. ref is null when the name resolved to nothing; such a name is
// written back as it stands.
struct NamedRes {
    std::string name;
    PdfRef ref;
    bool operator==(const NamedRes& other) const { return name == other.name && ref == other.ref; }
};

// A path in the operators of a content stream: m l c v y h re, with their operands.
struct PathData {
    std::vector<char> ops;  // 'm', 'l', 'c', 'v', 'y', 'h', 'r' (re)
    std::vector<float> coords;  // 2, 2, 6, 4, 4, 0 and 4 numbers for those
    bool Empty() const { return ops.empty(); }
    bool operator==(const PathData& other) const = default;
    // A copy with every point mapped by m (re becomes four lines when m turns or skews).
    PathData Transformed(const fz_matrix& m) const;
    // The control points' bounding box under m (empty for an empty path).
    fz_rect Bounds(const fz_matrix& m) const;
};

// A fill or stroke colour as it was set: a colour space (a device space, "Pattern", or a
// ColorSpace resource), its components (empty: the space's initial colour, as cs sets it) and
// for pattern colours the pattern.
struct Colour {
    NamedRes space{"DeviceGray", {}};
    std::vector<float> values{0.0f};
    NamedRes pattern;  // empty name: no pattern
    bool operator==(const Colour& other) const = default;
};

// One ExtGState applied with gs. Its soft mask, when it has one, is placed by the CTM that
// was current when gs ran, so that CTM is kept with it.
struct ExtGState {
    NamedRes gs;
    fz_matrix ctm = fz_identity;
    bool softMask = false;
    bool operator==(const ExtGState& other) const;
};

// Everything of the graphics state other than the CTM, the clip, the text state and marked
// content. Values set by operators are the values in effect (an ExtGState's line width, say,
// counts as set), and gs lists the ExtGStates in the order applied.
struct GraphicsParams {
    Colour fill;
    Colour stroke;
    float lineWidth = 1;
    int lineCap = 0;
    int lineJoin = 0;
    float miterLimit = 10;
    std::vector<float> dash;
    float dashPhase = 0;
    std::string intent;  // "" when never set
    float flatness = -1;  // -1 when never set
    std::vector<ExtGState> gs;
    bool operator==(const GraphicsParams& other) const = default;
};

// The text state of a text object (leading is not kept: line moves are written as matrices).
struct TextParams {
    NamedRes font;
    FontRef desc;  // the font as MuPDF loaded it (metrics for layout)
    float size = -1;
    float charSpace = 0;
    float wordSpace = 0;
    float scale = 100;  // Tz, in percent as written
    float rise = 0;
    int render = 0;  // 0 … 3: the clip of modes 4 … 7 is kept as a clip of later objects
    bool operator==(const TextParams& other) const;
};

// One element of a TJ array: a string of character codes, or a positioning number.
struct TextItem {
    std::string codes;  // empty: a number
    float adjust = 0;
    bool IsNumber() const { return codes.empty(); }
    bool operator==(const TextItem& other) const = default;
};

// One text-showing operation: the text matrix it starts at and its TJ items.
struct TextShow {
    fz_matrix tm = fz_identity;
    std::vector<TextItem> items;
};

// Text that clips (render modes 4 … 7) as written back: each run with its state and with the
// CTM folded into its text matrix, so it is written at the page's own space.
struct ClipText {
    TextParams params;
    TextShow show;
};

// One clipping step (W n, or the text clip of a text object) in page space. sharers counts the
// objects painted through it when the page was read: a clip of a single object moves with it.
struct ClipEntry {
    PathData path;
    bool evenOdd = false;
    std::vector<ClipText> text;  // non-empty for a text clip
    int sharers = 0;
    bool crop = false;  // made by IPD_ImageObject::SetClipRect
};
using ClipList = std::vector<std::shared_ptr<const ClipEntry>>;

// One open marked-content sequence: BMC (no properties) or BDC with a Properties resource name
// or an inline dictionary.
struct Mark {
    std::string tag;
    NamedRes properties;  // name set: a Properties resource
    PdfRef inlineProperties;  // an inline dictionary
    // Begun and ended inside one BT … ET. Such a sequence is written inside the text object
    // again: MuPDF decides whether text is hidden when ET draws it, other readers at each
    // text-showing operator, and only the same place keeps both as they were. Set by the
    // parser when the sequence ends, after objects already share the mark.
    mutable bool withinText = false;
    // Begun outside a text object and ended inside one, or begun inside one and ended after
    // its ET. MuPDF hides or shows all the text it gathered at the ET (or at a colour or line
    // change inside the text object), so such a sequence is written crossing the text object
    // again, where our q/Q allows it.
    mutable bool endsInText = false;
    mutable bool beginsInText = false;
};
using MarkList = std::vector<std::shared_ptr<const Mark>>;

enum class ObjectKind : uint8_t { Text = 1, Path = 2, Image = 3, Shading = 4, Form = 5, MarkPoint = 6 };

// The whole of one page object.
struct ObjectData {
    ObjectKind kind = ObjectKind::Path;
    fz_matrix ctm = fz_identity;
    std::shared_ptr<const ClipList> clips;
    std::shared_ptr<const GraphicsParams> params;
    std::shared_ptr<const MarkList> marks;

    // Path: the path and the operator that painted it (S s f F f* B B* b b*).
    PathData path;
    std::string paintOp;

    // Text.
    TextParams text;
    TextShow show;
    // Which BT … ET of the content it was read from (counted from 1; 0 for text made here).
    int textObject = 0;

    // Image, form and shading: the resource (XObject or Shading). An inline image has no
    // resource: it is written back inline (its colour space, when named, is inlineSpace), or as
    // an image XObject when that cannot be done.
    NamedRes resource;
    ImageRef inlineImage;
    NamedRes inlineSpace;

    // Marked point: the tag and properties (as in Mark).
    Mark point;
};

// Initial state shared by objects that start from nothing.
std::shared_ptr<const GraphicsParams> DefaultParams();
std::shared_ptr<const ClipList> NoClips();
std::shared_ptr<const MarkList> NoMarks();

}  // namespace orvend::engine::content
