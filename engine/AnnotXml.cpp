/*
 * Converts annotations between PDF dictionaries and a flat XML element, whose attributes mostly
 * carry the names of the dictionary keys. Export copies the entries that have the expected type
 * and leaves out the rest. Import runs in two stages: RecordReader checks the whole element and
 * fills an AnnotRecord, then WriteRecord turns that record into a dictionary, which is added to
 * the document as a new object. A malformed element is refused as a whole before any PDF object is
 * made, while some values that are merely out of range are clamped during reading or writing.
 * Numbers are written in a form that reads back to the same float.
 */
#include "engine/AnnotXml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/AnnotKinds.h"
#include "engine/IPD_Annot.h"
#include "engine/LinkActions.h"
#include "engine/PdfDestination.h"
#include "engine/XmlElementImpl.h"

namespace orvend::engine {
namespace {

constexpr const char* kElementTag = "Annot";
constexpr const char* kStrokeTag = "Stroke";

// Text entries carried as they are: the attribute is named after the dictionary key.
constexpr const char* kTextKeys[] = {"NM", "T", "Subj", "Contents", "M", "CreationDate"};

// These name lists are enforced on reading only; export copies whatever name the dictionary holds.
// An element exported with a name outside them is therefore refused on import.
constexpr const char* kBorderStyles[] = {"S", "D", "B", "I", "U"};
constexpr const char* kLineEndings[] = {"None",        "Square", "Circle",     "Diamond",      "OpenArrow",
                                        "ClosedArrow", "Butt",   "ROpenArrow", "RClosedArrow", "Slash"};
constexpr const char* kHighlightModes[] = {"N", "I", "O", "P"};

// The array length is deduced from the argument, so a list can grow without a count to keep in
// step.
template <size_t N>
bool IsOneOf(const std::string& name, const char* const (&names)[N])
{
    for (const char* candidate : names)
        if (name == candidate)
            return true;
    return false;
}

// ---- writing --------------------------------------------------------------------------------

void AppendNumber(std::string& text, float value)
{
    // Without a precision, to_chars gives the shortest text that reads back to the same float, and
    // it ignores the locale. Such text is well under 32 characters, so the result code is not
    // checked. Appending 12.5 and then 3 gives "12.5 3".
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (!text.empty())
        text += ' ';
    text.append(buffer, result.ptr);
}

// The numbers of a PDF array as text ("" when it is not an array of numbers).
std::string NumbersOf(fz_context* ctx, pdf_obj* array)
{
    std::string text;
    for (int i = 0; i < pdf_array_len(ctx, array); ++i) {
        pdf_obj* item = pdf_array_get(ctx, array, i);
        // One item that is not a number voids the whole text, since skipping it would shift the
        // coordinates after it.
        if (!pdf_is_number(ctx, item))
            return std::string();
        AppendNumber(text, pdf_to_real(ctx, item));
    }
    return text;
}

// An empty result sets no attribute, so a missing, empty or malformed array looks the same to the
// reader: absent.
void PutNumbers(fz_context* ctx, XmlElementImpl& element, const char* name, pdf_obj* array)
{
    const std::string text = NumbersOf(ctx, array);
    if (!text.empty())
        element.SetAttrString(name, text.c_str());
}

void PutName(fz_context* ctx, XmlElementImpl& element, const char* name, pdf_obj* value)
{
    if (pdf_is_name(ctx, value))
        element.SetAttrString(name, pdf_to_name(ctx, value));
}

void PutDestination(fz_context* ctx, pdf_document* doc, XmlElementImpl& element, pdf_obj* link)
{
    // The text has the six fields ReadAction expects: page index, kind and four values, with
    // "null" for a value that is not set. Page index 2, kind 1 and the values NaN, 700, NaN, NaN
    // give "2 1 null 700 null null".
    PD_Destination destination;
    if (!ReadDestination(ctx, doc, link, &destination))
        return;
    std::string text = std::to_string(destination.pageIndex) + " " + std::to_string(destination.kind);
    for (float value : destination.values) {
        if (std::isnan(value))
            text += " null";
        else
            AppendNumber(text, value);
    }
    element.SetAttrString("Dest", text.c_str());
}

void PutBorder(fz_context* ctx, XmlElementImpl& element, pdf_obj* annot)
{
    pdf_obj* bs = pdf_dict_get(ctx, annot, PDF_NAME(BS));
    pdf_obj* border = pdf_dict_get(ctx, annot, PDF_NAME(Border));
    // A /BS dictionary takes precedence over the older /Border array, whose third item is the
    // width and whose fourth, if present, is the dash array. A /Border of [0 0 2 [3 1]] gives
    // width 2, style D and dash "3 1".
    pdf_obj* width = pdf_is_dict(ctx, bs) ? pdf_dict_get(ctx, bs, PDF_NAME(W)) : pdf_array_get(ctx, border, 2);
    if (pdf_is_number(ctx, width))
        element.SetAttrFloat("BorderWidth", pdf_to_real(ctx, width));
    if (pdf_is_dict(ctx, bs)) {
        PutName(ctx, element, "BorderStyle", pdf_dict_get(ctx, bs, PDF_NAME(S)));
        PutNumbers(ctx, element, "Dash", pdf_dict_get(ctx, bs, PDF_NAME(D)));
    } else if (pdf_is_array(ctx, pdf_array_get(ctx, border, 3))) {
        element.SetAttrString("BorderStyle", "D");
        PutNumbers(ctx, element, "Dash", pdf_array_get(ctx, border, 3));
    }
}

void PutLineEndings(fz_context* ctx, XmlElementImpl& element, pdf_obj* annot)
{
    // Only a pair of endings is carried. A single name, as a callout may have, has array length 0
    // and is left out.
    pdf_obj* endings = pdf_dict_get(ctx, annot, PDF_NAME(LE));
    if (pdf_array_len(ctx, endings) != 2)
        return;
    const std::string text = std::string(pdf_to_name(ctx, pdf_array_get(ctx, endings, 0))) + " " +
        pdf_to_name(ctx, pdf_array_get(ctx, endings, 1));
    element.SetAttrString("LE", text.c_str());
}

void PutStrokes(fz_context* ctx, XmlElementImpl& element, pdf_obj* annot)
{
    pdf_obj* strokes = pdf_dict_get(ctx, annot, PDF_NAME(InkList));
    for (int i = 0; i < pdf_array_len(ctx, strokes); ++i) {
        const std::string points = NumbersOf(ctx, pdf_array_get(ctx, strokes, i));
        // ReadStrokes refuses a stroke without points, so an empty or malformed one is skipped
        // here to keep the rest of the drawing importable.
        if (points.empty())
            continue;
        auto stroke = std::make_unique<XmlElementImpl>(std::string(), kStrokeTag);
        stroke->SetAttrString("Points", points.c_str());
        element.AddChild(std::move(stroke));
    }
}

// Each action that can be read gets its own attribute, whereas WriteRecord later writes at most
// one of them.
void PutLinkAction(fz_context* ctx, pdf_document* doc, XmlElementImpl& element, pdf_obj* link)
{
    PutName(ctx, element, "H", pdf_dict_get(ctx, link, PDF_NAME(H)));
    PutDestination(ctx, doc, element, link);
    const std::string uri = ReadUri(ctx, link);
    if (!uri.empty())
        element.SetAttrString("URI", uri.c_str());
    const std::string launch = ReadLaunchPath(ctx, link);
    if (!launch.empty())
        element.SetAttrString("Launch", launch.c_str());
}

// ---- reading --------------------------------------------------------------------------------

// What an element says, checked before anything is written into the document.
struct AnnotRecord {
    std::string subtype;
    int kind = PD_ANNOT_UNKNOWN;
    // An empty vector means the attribute was absent or blank, and the matching key is then not
    // written. The optionals below do the same job for single values, where 0 is a real value.
    std::vector<float> rect, color, interior, dash, quads, vertices, line;
    std::vector<std::vector<float>> strokes;
    std::optional<int> flags, open, alignment, rotate;
    std::optional<float> opacity, borderWidth;
    std::string borderStyle, highlight, icon, uri, launch, appearanceString;
    std::vector<std::string> lineEndings;
    // The key pointers refer to the constants in kTextKeys, so they outlive the record.
    std::vector<std::pair<const char*, std::string>> texts;
    std::optional<PD_Destination> destination;
};

// Numbers separated by blanks; "null" reads as NaN where allowed. False for anything else, a
// value that is not finite or beyond the bound, or more than max numbers.
bool ParseNumbers(const std::string& text, size_t max, bool allowNull, std::vector<float>& out)
{
    // Blank text succeeds with no numbers; callers that need a value check the count themselves.
    out.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
        if (p == end)
            return true;
        // Tested only when more text follows, so trailing blanks after the last permitted number
        // are fine.
        if (out.size() >= max)
            return false;
        if (allowNull && end - p >= 4 && std::strncmp(p, "null", 4) == 0) {
            // NaN can come only from the word "null", because the check below refuses a parsed
            // "nan" or "inf".
            out.push_back(NAN);
            p += 4;
            continue;
        }
        float value = 0;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > kMaxAnnotXmlCoordinate)
            return false;
        out.push_back(value);
        p = result.ptr;
    }
}

bool ParseInt(const std::string& text, int& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // The whole text must be used up: "12" passes, while "12px", " 12", an empty text and a number
    // too large for int fail.
    const auto result = std::from_chars(first, last, out);
    return result.ec == std::errc() && result.ptr == last;
}

// Names of icons are plain words ("Comment", "Key", "NewParagraph").
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    return true;
}

// Splits at runs of blanks, so "  None  Square " gives "None" and "Square", and blank text gives
// no words.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(" \t\r\n", at);
        if (start == std::string::npos)
            break;
        const size_t stop = text.find_first_of(" \t\r\n", start);
        // For the last word stop is npos, which makes the length larger than what remains; substr
        // then simply takes the rest.
        words.push_back(text.substr(start, stop - start));
        at = stop == std::string::npos ? text.size() : stop;
    }
    return words;
}

// Checks one element and collects it into a record. An instance is meant for a single Read,
// because the running point count is never reset. It keeps a reference to the element, which must
// outlive it.
class RecordReader {
public:
    explicit RecordReader(const XmlElementImpl& element) : m_element(element) {}

    std::optional<AnnotRecord> Read()
    {
        if (m_element.QualifiedName() != kElementTag || m_element.Attributes().size() > kMaxAnnotXmlAttributes)
            return std::nullopt;
        // The length of every value is limited before any parsing, which bounds the work that
        // follows.
        for (const auto& [name, value] : m_element.Attributes())
            if (value.size() > kMaxAnnotXmlNumbersText)
                return std::nullopt;
        AnnotRecord r;
        r.subtype = Text("Subtype");
        r.kind = KindOfSubtypeName(r.subtype.c_str());
        // Only kinds that can also be created are importable; an absent or unknown Subtype stops
        // here.
        if (MuPdfTypeOfCreatableKind(r.kind) < 0)
            return std::nullopt;
        // Numbers also succeeds when the attribute is absent, so it is the size test that makes
        // Rect mandatory. The corners may come in any order, as WriteRecord sorts them.
        if (!Numbers("Rect", 4, false, r.rect) || r.rect.size() != 4)
            return std::nullopt;
        if (!Int("F", r.flags) || !Int("Open", r.open) || !Int("Q", r.alignment) || !Int("Rotate", r.rotate))
            return std::nullopt;
        if (!Color("C", r.color) || !Color("IC", r.interior) || !Float("CA", r.opacity) ||
            !Float("BorderWidth", r.borderWidth))
            return std::nullopt;
        // ReadGeometry depends on r.kind, which must therefore be set before this line.
        if (!ReadBorder(r) || !ReadNames(r) || !ReadTexts(r) || !ReadGeometry(r) || !ReadAction(r))
            return std::nullopt;
        return r;
    }

private:
    const std::string* Find(const char* name) const
    {
        // The pointer refers to the element's own attribute, so nothing is copied. Null is what
        // tells an absent attribute from an empty one, a difference Text cannot show.
        for (const auto& [key, value] : m_element.Attributes())
            if (key == name)
                return &value;
        return nullptr;
    }
    std::string Text(const char* name) const
    {
        const std::string* value = Find(name);
        return value ? *value : std::string();
    }
    // Absent: true and nothing read.
    bool Numbers(const char* name, size_t max, bool allowNull, std::vector<float>& out)
    {
        const std::string* value = Find(name);
        if (!value)
            return true;
        if (!ParseNumbers(*value, max, allowNull, out))
            return false;
        // Two numbers count as one point, so Rect adds 2 and a single number adds 0. The total
        // runs over all number attributes and the ink strokes, so the limit holds for the element
        // as a whole and not per attribute.
        m_points += out.size() / 2;
        return m_points <= kMaxAnnotXmlPoints;
    }
    // Absent leaves the optional empty and succeeds; present but not an integer fails.
    bool Int(const char* name, std::optional<int>& out) const
    {
        const std::string* value = Find(name);
        int parsed = 0;
        if (!value)
            return true;
        if (!ParseInt(*value, parsed))
            return false;
        out = parsed;
        return true;
    }
    bool Float(const char* name, std::optional<float>& out)
    {
        std::vector<float> values;
        if (!Numbers(name, 1, false, values))
            return false;
        if (values.size() == 1)
            out = values[0];
        // No value is acceptable only if the attribute is absent; one that is there but blank
        // fails.
        return values.size() == 1 || !Find(name);
    }
    bool Color(const char* name, std::vector<float>& out)
    {
        if (!Numbers(name, 4, false, out))
            return false;
        // Components out of range are clamped and not refused: "1.5 0 -0.2" becomes 1, 0, 0.
        for (float& component : out)
            component = std::fmin(std::fmax(component, 0.0f), 1.0f);
        // The count selects the colour space, with 1 for gray, 3 for RGB and 4 for CMYK; none
        // means no colour. Two components fit no space and are refused.
        return out.empty() || out.size() == 1 || out.size() == 3 || out.size() == 4;
    }

    bool ReadBorder(AnnotRecord& r)
    {
        r.borderStyle = Text("BorderStyle");
        // An empty style counts as absent, but an unknown one refuses the whole element.
        if (!r.borderStyle.empty() && !IsOneOf(r.borderStyle, kBorderStyles))
            return false;
        if (!Numbers("Dash", 16, false, r.dash))
            return false;
        // Dash lengths cannot be negative. This refuses the element, unlike a negative border
        // width, which WriteRecord raises to 0.
        for (float dash : r.dash)
            if (dash < 0)
                return false;
        return true;
    }

    bool ReadNames(AnnotRecord& r)
    {
        // Find is used here, not Text, so an LE that is present but empty yields no words and is
        // refused. An empty H or Name below counts as absent.
        if (const std::string* endings = Find("LE")) {
            r.lineEndings = Words(*endings);
            if (r.lineEndings.size() != 2 || !IsOneOf(r.lineEndings[0], kLineEndings) ||
                !IsOneOf(r.lineEndings[1], kLineEndings))
                return false;
        }
        r.highlight = Text("H");
        if (!r.highlight.empty() && !IsOneOf(r.highlight, kHighlightModes))
            return false;
        r.icon = Text("Name");
        return r.icon.empty() || IsPlainName(r.icon);
    }

    bool ReadTexts(AnnotRecord& r)
    {
        // A text that is present but empty is kept and later written as an empty string, so an
        // empty Contents survives the round trip.
        for (const char* key : kTextKeys)
            if (const std::string* value = Find(key))
                r.texts.emplace_back(key, *value);
        r.appearanceString = Text("DA");
        // These three are not in kTextKeys, so the check at the end does not cover them.
        for (const char* key : {"DA", "URI", "Launch"})
            if (Text(key).size() > kMaxAnnotXmlText)
                return false;
        return std::all_of(r.texts.begin(), r.texts.end(),
                           [](const auto& text) { return text.second.size() <= kMaxAnnotXmlText; });
    }

    bool ReadGeometry(AnnotRecord& r)
    {
        // The maximum is twice the point limit because each point takes two numbers.
        if (!Numbers("QuadPoints", 2 * kMaxAnnotXmlPoints, false, r.quads) ||
            !Numbers("Vertices", 2 * kMaxAnnotXmlPoints, false, r.vertices) || !Numbers("L", 4, false, r.line))
            return false;
        if (!ReadStrokes(r))
            return false;
        // Each kind must bring the geometry it is drawn from. Text markups need whole
        // quadrilaterals of 8 numbers, so 16 numbers make two and 12 are refused. Polygons and
        // polylines need at least two complete points, and a line exactly two.
        switch (r.kind) {
        case PD_ANNOT_HIGHLIGHT:
        case PD_ANNOT_UNDERLINE:
        case PD_ANNOT_SQUIGGLY:
        case PD_ANNOT_STRIKE_OUT: return !r.quads.empty() && r.quads.size() % 8 == 0;
        case PD_ANNOT_POLYGON:
        case PD_ANNOT_POLYLINE: return r.vertices.size() >= 4 && r.vertices.size() % 2 == 0;
        case PD_ANNOT_LINE: return r.line.size() == 4;
        default: return true;
        }
    }

    // Ink strokes are the only elements an annotation element may hold, and they hold none.
    bool ReadStrokes(AnnotRecord& r)
    {
        if (m_element.ChildCount() > 0 && r.kind != PD_ANNOT_INK)
            return false;
        if (m_element.ChildCount() > kMaxAnnotXmlStrokes)
            return false;
        for (size_t i = 0; i < m_element.ChildCount(); ++i) {
            const XmlElementImpl& stroke = *m_element.Child(i);
            if (stroke.QualifiedName() != kStrokeTag || stroke.ChildCount() != 0 || stroke.Attributes().size() != 1 ||
                stroke.Attributes()[0].first != "Points")
                return false;
            // One point is enough for a stroke, but an odd count would leave an x without its y.
            std::vector<float> points;
            if (!ParseNumbers(stroke.Attributes()[0].second, 2 * kMaxAnnotXmlPoints, false, points) ||
                points.size() < 2 || points.size() % 2 != 0)
                return false;
            // The strokes are parsed without going through Numbers, so their points have to be
            // added to the shared total here.
            m_points += points.size() / 2;
            if (m_points > kMaxAnnotXmlPoints)
                return false;
            r.strokes.push_back(std::move(points));
        }
        return true;
    }

    bool ReadAction(AnnotRecord& r)
    {
        r.uri = Text("URI");
        r.launch = Text("Launch");
        std::vector<float> dest;
        // Null is allowed because the four trailing values may be unset.
        if (!Numbers("Dest", 6, true, dest))
            return false;
        if (dest.empty())
            return true;
        // The page index and the kind must be real numbers, since converting NaN to int is
        // undefined.
        if (dest.size() != 6 || std::isnan(dest[0]) || std::isnan(dest[1]))
            return false;
        PD_Destination destination;
        // The fields are read as floats, and the conversion cuts off any fraction: 2.7 becomes 2.
        // Whether the document has such a page is left to WriteDestination.
        destination.pageIndex = static_cast<int>(dest[0]);
        destination.kind = static_cast<int>(dest[1]);
        for (int i = 0; i < 4; ++i)
            destination.values[i] = dest[static_cast<size_t>(2 + i)];
        r.destination = destination;
        return true;
    }

    const XmlElementImpl& m_element;
    // Points read so far across the whole element, checked against kMaxAnnotXmlPoints after each
    // addition.
    size_t m_points = 0;
};

// The caller owns the returned array. If a push throws, the array is dropped before the error goes
// on, because the caller never receives it.
pdf_obj* NewNumberArray(fz_context* ctx, pdf_document* doc, const std::vector<float>& numbers)
{
    pdf_obj* array = pdf_new_array(ctx, doc, static_cast<int>(numbers.size()));
    fz_try(ctx)
    {
        for (float value : numbers)
            pdf_array_push_real(ctx, array, value);
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, array);
        fz_rethrow(ctx);
    }
    return array;
}

void PutArray(fz_context* ctx, pdf_document* doc, pdf_obj* dict, pdf_obj* key, const std::vector<float>& numbers)
{
    // The dictionary takes over the new array's reference, so nothing is left to drop here.
    if (!numbers.empty())
        pdf_dict_put_drop(ctx, dict, key, NewNumberArray(ctx, doc, numbers));
}

// A default appearance string is content-stream text: only one MuPDF can read is taken.
bool IsReadableAppearanceString(fz_context* ctx, const std::string& da)
{
    // The parsed font, size and colour are thrown away; all that counts is whether the parser
    // raises an error. That error is caught here, so a bad string costs only the /DA entry and not
    // the whole import.
    const char* font = nullptr;
    float size = 0, color[4] = {0, 0, 0, 0};
    int components = 0;
    bool readable = true;
    fz_var(readable);
    fz_try(ctx)
    {
        pdf_parse_default_appearance(ctx, da.c_str(), &font, &size, &components, color);
    }
    fz_catch(ctx)
    {
        readable = false;
    }
    return readable;
}

// Fills the dictionary from a checked record. MuPDF errors are not caught here, so it must run
// inside the caller's fz_try, and the caller drops the dictionary.
void WriteRecord(fz_context* ctx, pdf_document* doc, pdf_obj* dict, const AnnotRecord& r)
{
    pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Annot));
    pdf_dict_put_name(ctx, dict, PDF_NAME(Subtype), r.subtype.c_str());
    // Sorts the corners into lower left and upper right, so "300 50 100 200" is stored as 100 50
    // 300 200.
    pdf_dict_put_rect(ctx, dict, PDF_NAME(Rect),
                      fz_make_rect(std::fmin(r.rect[0], r.rect[2]), std::fmin(r.rect[1], r.rect[3]),
                                   std::fmax(r.rect[0], r.rect[2]), std::fmax(r.rect[1], r.rect[3])));
    if (r.flags)
        pdf_dict_put_int(ctx, dict, PDF_NAME(F), *r.flags);
    PutArray(ctx, doc, dict, PDF_NAME(C), r.color);
    PutArray(ctx, doc, dict, PDF_NAME(IC), r.interior);
    if (r.opacity)
        pdf_dict_put_real(ctx, dict, PDF_NAME(CA), std::fmin(std::fmax(*r.opacity, 0.0f), 1.0f));
    // /BS is created only when at least one of its entries is given; an empty one would still
    // count as a border description.
    if (r.borderWidth || !r.borderStyle.empty() || !r.dash.empty()) {
        pdf_obj* bs = pdf_dict_put_dict(ctx, dict, PDF_NAME(BS), 3);
        if (r.borderWidth)
            pdf_dict_put_real(ctx, bs, PDF_NAME(W), std::fmax(*r.borderWidth, 0.0f));
        if (!r.borderStyle.empty())
            pdf_dict_put_name(ctx, bs, PDF_NAME(S), r.borderStyle.c_str());
        PutArray(ctx, doc, bs, PDF_NAME(D), r.dash);
    }
    if (!r.lineEndings.empty()) {
        pdf_obj* endings = pdf_dict_put_array(ctx, dict, PDF_NAME(LE), 2);
        for (const std::string& ending : r.lineEndings)
            pdf_array_push_name(ctx, endings, ending.c_str());
    }
    for (const auto& [key, text] : r.texts)
        pdf_dict_puts_drop(ctx, dict, key, pdf_new_text_string(ctx, text.c_str()));
    if (!r.icon.empty())
        pdf_dict_put_name(ctx, dict, PDF_NAME(Name), r.icon.c_str());
    if (r.open)
        pdf_dict_put_bool(ctx, dict, PDF_NAME(Open), *r.open != 0);
    PutArray(ctx, doc, dict, PDF_NAME(QuadPoints), r.quads);
    PutArray(ctx, doc, dict, PDF_NAME(Vertices), r.vertices);
    PutArray(ctx, doc, dict, PDF_NAME(L), r.line);
    // An ink annotation gets its /InkList even with no strokes, since ReadGeometry does not
    // require any for this kind.
    if (r.kind == PD_ANNOT_INK) {
        pdf_obj* strokes = pdf_dict_put_array(ctx, dict, PDF_NAME(InkList), static_cast<int>(r.strokes.size()));
        for (const std::vector<float>& stroke : r.strokes)
            pdf_array_push_drop(ctx, strokes, NewNumberArray(ctx, doc, stroke));
    }
    if (!r.highlight.empty())
        pdf_dict_put_name(ctx, dict, PDF_NAME(H), r.highlight.c_str());
    // One action, as a link has: a destination this document does not have is left out.
    const bool wentTo = r.destination && WriteDestination(ctx, doc, dict, *r.destination);
    // The order sets the priority: the URI is used only if no destination was written, and the
    // launch path only if there is no URI either.
    if (!wentTo && !r.uri.empty())
        WriteUri(ctx, dict, r.uri.c_str());
    else if (!wentTo && !r.launch.empty())
        WriteLaunchPath(ctx, dict, r.launch.c_str());  // kept as text; never opened here
    if (!r.appearanceString.empty() && IsReadableAppearanceString(ctx, r.appearanceString))
        pdf_dict_put_string(ctx, dict, PDF_NAME(DA), r.appearanceString.c_str(), r.appearanceString.size());
    // Other values are brought to the nearest valid alignment, so 7 becomes 2 and -1 becomes 0.
    if (r.alignment)
        pdf_dict_put_int(ctx, dict, PDF_NAME(Q), std::clamp(*r.alignment, 0, 2));
    // Brings the angle into 0 to 359 and then rounds it down to a quarter turn: -90 becomes 270,
    // 450 becomes 90 and 100 becomes 90. The added 360 is needed because % keeps the sign of a
    // negative angle.
    if (r.rotate)
        pdf_dict_put_int(ctx, dict, PDF_NAME(Rotate), ((*r.rotate % 360) + 360) % 360 / 90 * 90);
}

}  // namespace

// Returns null for a kind that cannot be created, since ImportAnnotXml would refuse the result.
// The appearance streams are not carried, which is why AddAnnots has new ones made.
std::unique_ptr<XmlElementImpl> ExportAnnotXml(fz_context* ctx, pdf_document* doc, pdf_obj* annot, int kind)
{
    if (MuPdfTypeOfCreatableKind(kind) < 0)
        return nullptr;
    auto element = std::make_unique<XmlElementImpl>(std::string(), kElementTag);
    element->SetAttrString("Subtype", pdf_to_name(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype))));
    PutNumbers(ctx, *element, "Rect", pdf_dict_get(ctx, annot, PDF_NAME(Rect)));
    // The type is tested first because the getter returns 0 for a missing entry, which would look
    // like a value that was really set.
    if (pdf_is_int(ctx, pdf_dict_get(ctx, annot, PDF_NAME(F))))
        element->SetAttrInt("F", pdf_dict_get_int(ctx, annot, PDF_NAME(F)));
    PutNumbers(ctx, *element, "C", pdf_dict_get(ctx, annot, PDF_NAME(C)));
    PutNumbers(ctx, *element, "IC", pdf_dict_get(ctx, annot, PDF_NAME(IC)));
    if (pdf_is_number(ctx, pdf_dict_get(ctx, annot, PDF_NAME(CA))))
        element->SetAttrFloat("CA", pdf_dict_get_real(ctx, annot, PDF_NAME(CA)));
    PutBorder(ctx, *element, annot);
    PutLineEndings(ctx, *element, annot);
    for (const char* key : kTextKeys) {
        pdf_obj* value = pdf_dict_gets(ctx, annot, key);
        // PDF strings come in more than one encoding; pdf_to_text_string turns them into UTF-8,
        // and pdf_new_text_string reverses this on import.
        if (pdf_is_string(ctx, value))
            element->SetAttrString(key, pdf_to_text_string(ctx, value));
    }
    PutName(ctx, *element, "Name", pdf_dict_get(ctx, annot, PDF_NAME(Name)));
    if (pdf_is_bool(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Open))))
        element->SetAttrInt("Open", pdf_dict_get_bool(ctx, annot, PDF_NAME(Open)));
    PutNumbers(ctx, *element, "QuadPoints", pdf_dict_get(ctx, annot, PDF_NAME(QuadPoints)));
    PutNumbers(ctx, *element, "Vertices", pdf_dict_get(ctx, annot, PDF_NAME(Vertices)));
    PutNumbers(ctx, *element, "L", pdf_dict_get(ctx, annot, PDF_NAME(L)));
    PutStrokes(ctx, *element, annot);
    // Actions are exported for links only, so an action on another kind of annotation is not
    // carried.
    if (kind == PD_ANNOT_LINK)
        PutLinkAction(ctx, doc, *element, annot);
    if (pdf_is_string(ctx, pdf_dict_get(ctx, annot, PDF_NAME(DA))))
        element->SetAttrString("DA", pdf_dict_get_text_string(ctx, annot, PDF_NAME(DA)));
    if (pdf_is_int(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Q))))
        element->SetAttrInt("Q", pdf_dict_get_int(ctx, annot, PDF_NAME(Q)));
    if (pdf_is_int(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Rotate))))
        element->SetAttrInt("Rotate", pdf_dict_get_int(ctx, annot, PDF_NAME(Rotate)));
    return element;
}

// Returns a new reference that the caller must drop, or null if the element is refused or MuPDF
// fails.
pdf_obj* ImportAnnotXml(fz_context* ctx, pdf_document* doc, const XmlElementImpl& element)
{
    // All checking happens before the first MuPDF call, so a refused element leaves the document
    // unchanged.
    const std::optional<AnnotRecord> record = RecordReader(element).Read();
    if (!record)
        return nullptr;
    pdf_obj* dict = nullptr;
    pdf_obj* ref = nullptr;
    fz_var(dict);
    fz_var(ref);
    fz_try(ctx)
    {
        dict = pdf_new_dict(ctx, doc, 24);
        WriteRecord(ctx, doc, dict, *record);
        // The dictionary joins the document only once it is complete, so an error in WriteRecord
        // leaves no half-filled annotation object behind.
        ref = pdf_add_object(ctx, doc, dict);
    }
    fz_always(ctx)
    {
        // Runs on success and on failure alike. After success the document holds its own reference
        // to the dictionary.
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx)
    {
        ref = nullptr;
    }
    return ref;
}

}  // namespace orvend::engine
