/*
 * Turns the content stream of a PDF page or a form XObject into a list of objects, each carrying
 * the state it was drawn in. MuPDF reads the operators and calls the callbacks set in
 * SetUpProcessor; these forward to a Builder, which tracks graphics state, path and text position
 * and adds an object for what is painted or marked. Clip lists and parameters are shared between
 * objects and replaced rather than changed. Run drives one pass, has Finish count clip use and
 * decides whether the result is complete. ParsePageContent starts from a default state,
 * ParseFormContent from the form object's.
 */
#include "engine/content/ContentParser.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/CookieAbort.h"
#include "engine/EngineContext.h"
#include "engine/content/FormPendingClip.h"
#include "engine/content/GlyphLayout.h"

namespace orvend::engine::content {
namespace {

// Too many syntax errors make MuPDF stop reading a page; this many errors in all marks a page
// whose objects would not be everything another reader shows.
constexpr int kMaxErrors = 100;

// One level of the q/Q stack. Clips and parameters sit behind pointers to const, so a copy for q
// is cheap, and a change makes a new list or set instead of touching what saved states and
// finished objects hold. The text matrices are not here: they live in the Builder, and q and Q
// leave them alone.
struct GState {
    fz_matrix ctm = fz_identity;
    std::shared_ptr<const ClipList> clips = NoClips();
    std::shared_ptr<const GraphicsParams> params = DefaultParams();
    TextParams text;
    float leading = 0;
};

// Collects the objects of one content stream. The stack holds at least one state from the
// constructor on, which Top relies on. StartFrom, where it is used, comes before the first
// operator.
class Builder {
public:
    Builder(pdf_document* doc, pdf_obj* resources) : m_doc(doc), m_resources(resources) { m_stack.emplace_back(); }
    // For a form's content: the state the form was drawn in, its text objects numbered after
    // the page's.
    void StartFrom(const GState& state, std::shared_ptr<ClipEntry> box, std::shared_ptr<const MarkList> marks,
                   int textObjects)
    {
        // The state goes in first because PushClip adds the box to whatever clip list is on top.
        // With textObjects 3, the first BT of the form gets number 4, as BeginText counts up
        // before use.
        m_stack.back() = state;
        PushClip(std::move(box));
        m_marks = std::move(marks);
        m_textObject = textObjects;
    }

    ParseResult& Result() { return m_result; }
    void Finish();

    // Graphics state.
    void Save() { m_stack.push_back(m_stack.back()); }
    void Restore();
    void Concat(const fz_matrix& m)
    {
        FlushTextClip();
        // The new matrix acts first, then the old CTM: with a CTM that doubles sizes, a cm moving
        // by 10 shifts the origin by 20.
        Top().ctm = fz_concat(m, Top().ctm);
    }
    // The parameters, to change; changing them makes MuPDF flush text.
    GraphicsParams& Params();
    // The same without the flush (flatness and the bookkeeping of an ExtGState do not flush).
    GraphicsParams& ParamsNoFlush();
    void SetFlatness(float value) { ParamsNoFlush().flatness = value; }
    void SetDash(fz_context* ctx, pdf_obj* array, float phase);
    void BeginExtGState(const char* name, pdf_obj* dict);
    void SoftMaskSet() { m_gsSoftMask = true; }
    void EndExtGState();

    // Colour.
    void SetSpace(bool stroke, const char* name);
    void SetValues(bool stroke, int n, const float* values);
    void SetPattern(bool stroke, const char* name, int n, const float* values);
    void SetDevice(bool stroke, const char* space, std::initializer_list<float> values);

    // Paths.
    void PathOp(char op, std::initializer_list<float> coords);
    // Only noted here: the path is painted first and becomes a clip in Paint. A later W or W*
    // before that replaces the kind.
    void Clip(bool evenOdd) { m_pendingClip = evenOdd ? 2 : 1; }
    void Paint(const char* op);

    // Text.
    TextParams& Text() { return Top().text; }
    void SetFont(const char* name, pdf_font_desc* font, float size);
    void BeginText();
    void EndText()
    {
        FlushTextClip();
        m_inText = false;
    }
    // MuPDF turns text of the clipping render modes gathered so far into a clip whenever it
    // flushes text: at ET, and also when the render mode changes from one show to the next and
    // at every change of colour, line style, ExtGState entries or CTM. The clip then applies to
    // everything drawn after that point (even later text of the same BT … ET), and two flushes
    // make two clips (they intersect). We follow it, so what we write draws the same.
    void FlushTextClip();
    void MoveText(float tx, float ty, bool setLeading);
    void SetTextMatrix(const fz_matrix& m);
    void NextLine();
    void SetLeading(float leading) { Top().leading = leading; }
    void Show(std::vector<TextItem> items);

    // Images, forms, shadings, marked content.
    void Image(const char* name, fz_image* inlineImage, const char* inlineSpace = nullptr);
    void Form(const char* name, pdf_obj* form, pdf_obj* outer);
    void Shading(const char* name);
    void BeginMark(const char* tag, pdf_obj* raw);
    void EndMark();
    void MarkPoint(const char* tag, pdf_obj* raw);

private:
    GState& Top() { return m_stack.back(); }
    NamedRes Lookup(ResKind kind, const char* name) const;
    ObjectData& NewObject(ObjectKind kind);
    void PushClip(std::shared_ptr<ClipEntry> entry);
    Mark MakeMark(const char* tag, pdf_obj* raw) const;

    pdf_document* m_doc;
    pdf_obj* m_resources;
    std::vector<GState> m_stack;
    fz_matrix m_tm = fz_identity;
    fz_matrix m_tlm = fz_identity;
    PathData m_path;
    int m_pendingClip = 0;  // 1 nonzero, 2 even-odd
    std::vector<ClipText> m_textClip;
    int m_textClipMode = -1;  // render mode of m_textClip
    std::shared_ptr<const MarkList> m_marks = NoMarks();
    // For each open mark, the text object it began in (0: outside every text object).
    std::vector<int> m_markTextObject;
    int m_textObject = 0;
    bool m_inText = false;
    // The ExtGState being applied between op_gs_begin and op_gs_end.
    NamedRes m_gs;
    pdf_obj* m_gsDict = nullptr;
    bool m_gsSoftMask = false;
    std::vector<std::shared_ptr<ClipEntry>> m_clipEntries;  // every clip entry made, for counting
    // Each resource found so far, by its entry in the resources: every use shares one reference
    // to it (PdfRef), however often the page draws it.
    mutable std::unordered_map<pdf_obj*, PdfRef> m_found;
    // The clip each form drawn so far leaves pending (PendingClipAfterForm), read once a form.
    std::unordered_map<pdf_obj*, int> m_formClips;
    ParseResult m_result;
};

struct Processor {
    // Must stay the first member: MuPDF hands the callbacks a pointer to it, and B casts that back
    // to the whole Processor.
    pdf_processor super;
    Builder* builder;
};

// Runs f, turning a C++ exception (memory) into a MuPDF error once no C++ object of f is alive.
template <typename F>
void Guarded(fz_context* ctx, F&& f)
{
    bool failed = false;
    try {
        f();
    } catch (...) {
        failed = true;
    }
    // Thrown outside the handler because fz_throw leaves by longjmp, which would skip destructors
    // and leave the caught exception unfinished. Letting the C++ exception go on instead would
    // unwind through MuPDF's C frames.
    if (failed)
        fz_throw(ctx, FZ_ERROR_GENERIC, "content parser failed");
}

Builder& B(pdf_processor* proc)
{
    return *reinterpret_cast<Processor*>(proc)->builder;
}

const char* ResourceCategory(ResKind kind)
{
    switch (kind) {
    case ResKind::Font: return "Font";
    case ResKind::XObject: return "XObject";
    case ResKind::ExtGState: return "ExtGState";
    case ResKind::ColorSpace: return "ColorSpace";
    case ResKind::Pattern: return "Pattern";
    case ResKind::Shading: return "Shading";
    case ResKind::Properties: return "Properties";
    }
    return "";
}

bool IsDeviceSpace(const std::string& name)
{
    // Names that need no entry in the resources. Pattern is among them since a plain Pattern space
    // is named directly.
    return name == "DeviceGray" || name == "DeviceRGB" || name == "DeviceCMYK" || name == "Pattern";
}

void Builder::Restore()
{
    // MuPDF applies a pending text clip to the state being left, so it ends with it.
    m_textClip.clear();
    m_textClipMode = -1;
    // The bottom state stays even when a stream has more Q than q, so Top has something to return.
    if (m_stack.size() > 1)
        m_stack.pop_back();
}

GraphicsParams& Builder::Params()
{
    FlushTextClip();
    return ParamsNoFlush();
}

GraphicsParams& Builder::ParamsNoFlush()
{
    // Copy on write: the state may be shared with objects already made or saved states.
    auto copy = std::make_shared<GraphicsParams>(*Top().params);
    // The copy is created as non-const, so writing through the returned reference is allowed even
    // though the state then holds it as const. Writes must be finished before NewObject shares the
    // pointer with an object.
    GraphicsParams& params = *copy;
    Top().params = std::move(copy);
    return params;
}

void Builder::SetDash(fz_context* ctx, pdf_obj* array, float phase)
{
    std::vector<float> dash;
    const int n = pdf_array_len(ctx, array);
    for (int i = 0; i < n; ++i)
        dash.push_back(pdf_array_get_real(ctx, array, i));
    GraphicsParams& params = Params();
    params.dash = std::move(dash);
    params.dashPhase = phase;
}

void Builder::BeginExtGState(const char* name, pdf_obj* dict)
{
    // Held until EndExtGState; in between, m_gsDict lets SetFont find the font of the dictionary
    // and SoftMaskSet records that a mask was set.
    m_gs = Lookup(ResKind::ExtGState, name);
    m_gsDict = dict;
    m_gsSoftMask = false;
}

void Builder::EndExtGState()
{
    if (!m_gs.ref && m_gs.name.empty())
        return;
    GraphicsParams& params = ParamsNoFlush();
    // Applying the same ExtGState again overrides everything it set before, so only its last
    // application matters.
    for (auto it = params.gs.begin(); it != params.gs.end(); ++it) {
        if (it->gs == m_gs) {
            params.gs.erase(it);
            break;
        }
    }
    // Pushed at the end, so the list stays in order of last application: gs A, B, A leaves B, A.
    // The CTM is kept because a soft mask is placed by the CTM in force when gs runs, not when
    // objects are drawn.
    params.gs.push_back(ExtGState{m_gs, Top().ctm, m_gsSoftMask});
    m_gs = NamedRes{};
    m_gsDict = nullptr;
    m_gsSoftMask = false;
}

void Builder::SetSpace(bool stroke, const char* name)
{
    GraphicsParams& params = Params();
    Colour& colour = stroke ? params.stroke : params.fill;
    colour = Colour{};
    colour.space.name = name ? name : "";
    // Device spaces and Pattern keep just their name. Another name goes through Lookup, which
    // keeps the name and leaves the reference empty when the resources lack it.
    if (!IsDeviceSpace(colour.space.name))
        colour.space = Lookup(ResKind::ColorSpace, name);
    colour.values.clear();  // the space's initial colour
}

void Builder::SetValues(bool stroke, int n, const float* values)
{
    GraphicsParams& params = Params();
    Colour& colour = stroke ? params.stroke : params.fill;
    // A plain colour replaces an earlier pattern but keeps the space. The max guards against a
    // negative count, which would make the range run backwards.
    colour.values.assign(values, values + std::max(0, n));
    colour.pattern = NamedRes{};
}

void Builder::SetPattern(bool stroke, const char* name, int n, const float* values)
{
    GraphicsParams& params = Params();
    Colour& colour = stroke ? params.stroke : params.fill;
    // An uncoloured pattern comes with the components to paint it in. The shading callbacks pass 0
    // and a null pointer, which is an empty range and leaves no values.
    colour.values.assign(values, values + std::max(0, n));
    colour.pattern = Lookup(ResKind::Pattern, name);
}

void Builder::SetDevice(bool stroke, const char* space, std::initializer_list<float> values)
{
    GraphicsParams& params = Params();
    Colour& colour = stroke ? params.stroke : params.fill;
    colour = Colour{NamedRes{space, {}}, std::vector<float>(values), NamedRes{}};
}

void Builder::PathOp(char op, std::initializer_list<float> coords)
{
    // Coordinates have no separators, so a reader of the path must take as many as each letter
    // calls for: m and l 2, c 6, v, y and r 4, h none. A rectangle 0 0 10 20 followed by a close
    // gives the letters r and h and four numbers.
    m_path.ops.push_back(op);
    m_path.coords.insert(m_path.coords.end(), coords);
}

void Builder::Paint(const char* op)
{
    if (op && !m_path.Empty()) {
        // The object is made before the pending clip is added, since W clips what follows and not
        // the path it is given with. For W n, op is null, so there is a clip but no object.
        ObjectData& object = NewObject(ObjectKind::Path);
        object.path = m_path;
        object.paintOp = op;
    }
    if (m_pendingClip) {
        auto entry = std::make_shared<ClipEntry>();
        // Stored with the CTM applied, so a later cm does not move a clip already set. This runs
        // with an empty path too, and the entry then has an empty path.
        entry->path = m_path.Transformed(Top().ctm);
        entry->evenOdd = m_pendingClip == 2;
        PushClip(std::move(entry));
        m_pendingClip = 0;
    }
    m_path = PathData{};
}

void Builder::PushClip(std::shared_ptr<ClipEntry> entry)
{
    // A new list each time: finished objects and saved states keep the old one, and Q gets back
    // the shorter list by popping the state. m_clipEntries also keeps entries that Q has dropped,
    // so that Finish can reach them.
    auto clips = std::make_shared<ClipList>(*Top().clips);
    clips->push_back(entry);
    m_clipEntries.push_back(std::move(entry));
    Top().clips = std::move(clips);
}

void Builder::SetFont(const char* name, pdf_font_desc* font, float size)
{
    TextParams& text = Text();
    // MuPDF passes the fixed name ExtGState for a font set through gs; the Font entry there is an
    // array of font and size, hence element 0. EndExtGState nulls m_gsDict, so a resource font
    // that happens to be called ExtGState is still looked up by name in a later Tf.
    if (name && !std::strcmp(name, "ExtGState") && m_gsDict) {
        // The font of an ExtGState has no name in the resources; the writer gives it one.
        fz_context* ctx = ThreadContext();
        text.font = NamedRes{"", PdfRef(m_doc, pdf_array_get(ctx, pdf_dict_get(ctx, m_gsDict, PDF_NAME(Font)), 0))};
    } else {
        text.font = Lookup(ResKind::Font, name);
    }
    text.desc = FontRef(font);
    text.size = size;
}

void Builder::BeginText()
{
    // Counting up first keeps 0 free to mean outside every text object in m_markTextObject.
    ++m_textObject;
    m_inText = true;
    m_tm = fz_identity;
    m_tlm = fz_identity;
    m_textClip.clear();
}

void Builder::FlushTextClip()
{
    if (m_textClip.empty())
        return;
    auto entry = std::make_shared<ClipEntry>();
    entry->text = std::move(m_textClip);
    // The standard does not promise that a vector is empty after it was moved by assignment, and
    // an empty m_textClip is the sign that nothing is pending.
    m_textClip.clear();
    m_textClipMode = -1;
    PushClip(std::move(entry));
}

void Builder::MoveText(float tx, float ty, bool setLeading)
{
    // TD with ty -12 sets the leading to 12, so a following T* moves down by 12 again.
    if (setLeading)
        Top().leading = -ty;
    // The move counts from the start of the current line, not from the end of the text shown, and
    // in the units of the line matrix: under a Tm that doubles sizes, Td 10 0 moves 20. Copying to
    // m_tm drops the advance of earlier shows.
    m_tlm = fz_pre_translate(m_tlm, tx, ty);
    m_tm = m_tlm;
}

void Builder::SetTextMatrix(const fz_matrix& m)
{
    m_tm = m;
    m_tlm = m;
}

void Builder::NextLine()
{
    m_tlm = fz_pre_translate(m_tlm, 0, -Top().leading);
    m_tm = m_tlm;
}

void Builder::Show(std::vector<TextItem> items)
{
    const TextParams& text = Text();
    if (!text.desc.Get()) {
        ++m_result.showsWithoutFont;  // MuPDF draws nothing before a font is set
        return;
    }
    TextShow show{m_tm, std::move(items)};
    // LayoutShow gives the matrix after the show, where the next one begins. It is stored before
    // the test for emptiness, so a show that makes no object can still move later text.
    m_tm = LayoutShow(text, show);
    if (ShowIsEmpty(show))
        return;
    const int render = text.render;
    // Flushed before the object is made, so text in another mode after clipping text is itself
    // clipped by it. Tr alone does not flush: 7, then 0, then 7 with no show in mode 0 leaves one
    // clip. The reference text stays valid, as PushClip replaces only the clip list of the state.
    if (!m_textClip.empty() && render != m_textClipMode)
        FlushTextClip();
    // Modes 4 to 7 are fill, stroke, both and neither, each adding the text to the clip. The
    // glyphs go into m_textClip with the CTM applied, as for path clips, and with mode 7, whatever
    // they are painted with.
    if (render >= 4 && render <= 7) {
        m_textClipMode = render;
        ClipText clip{text, TextShow{fz_concat(show.tm, Top().ctm), show.items}};
        clip.params.render = 7;
        m_textClip.push_back(std::move(clip));
        if (render == 7)
            return;
    }
    ObjectData& object = NewObject(ObjectKind::Text);
    object.text = text;
    // What is left to paint has the plain mode: 5, stroke and clip, becomes 1, stroke.
    if (render >= 4 && render <= 6)
        object.text.render = render - 4;
    object.show = std::move(show);
}

void Builder::Image(const char* name, fz_image* inlineImage, const char* inlineSpace)
{
    ObjectData& object = NewObject(ObjectKind::Image);
    if (inlineImage) {
        object.inlineImage = ImageRef(inlineImage);
        if (inlineSpace && *inlineSpace)
            object.inlineSpace = Lookup(ResKind::ColorSpace, inlineSpace);
    } else
        object.resource = Lookup(ResKind::XObject, name);
}

void Builder::Form(const char* name, pdf_obj* form, pdf_obj* outer)
{
    NewObject(ObjectKind::Form).resource = Lookup(ResKind::XObject, name);
    // A clip the form leaves pending is the page's: it clips with the next path the page paints.
    auto known = m_formClips.find(form);
    if (known == m_formClips.end())
        known = m_formClips.emplace(form, PendingClipAfterForm(ThreadContext(), m_doc, form, outer)).first;
    // Zero leaves m_pendingClip alone, so a W the page itself has waiting is not lost.
    if (known->second)
        m_pendingClip = known->second;
}

void Builder::Shading(const char* name)
{
    NewObject(ObjectKind::Shading).resource = Lookup(ResKind::Shading, name);
}

Mark Builder::MakeMark(const char* tag, pdf_obj* raw) const
{
    Mark mark;
    mark.tag = tag ? tag : "";
    fz_context* ctx = ThreadContext();
    // The properties operand is either a name to look up or the dictionary itself. MP and BMC pass
    // null, and the mark then has its tag only.
    if (raw && pdf_is_name(ctx, raw))
        mark.properties = Lookup(ResKind::Properties, pdf_to_name(ctx, raw));
    else if (raw && pdf_is_dict(ctx, raw))
        mark.inlineProperties = PdfRef(m_doc, raw);
    return mark;
}

void Builder::BeginMark(const char* tag, pdf_obj* raw)
{
    auto marks = std::make_shared<MarkList>(*m_marks);
    // The mark is shared by pointer, so what EndMark later notes on it shows in each object
    // already made under it.
    marks->push_back(std::make_shared<const Mark>(MakeMark(tag, raw)));
    m_marks = std::move(marks);
    m_markTextObject.push_back(m_inText ? m_textObject : 0);
}

void Builder::EndMark()
{
    if (m_marks->empty())
        return;
    // Marks that StartFrom took over have no number here, so an EMC that closes one sets no flag.
    if (!m_markTextObject.empty()) {
        // Take a mark begun in text object 3. Ended there, it lies within the text; ended after ET
        // or in object 4, it only began in text. A mark begun outside, number 0, and ended between
        // BT and ET ends in text. One begun and ended outside gets no flag.
        const int begunIn = m_markTextObject.back();
        if (m_inText && begunIn == m_textObject)
            m_marks->back()->withinText = true;
        else if (m_inText && begunIn == 0)
            m_marks->back()->endsInText = true;
        else if (begunIn != 0)
            m_marks->back()->beginsInText = true;
        m_markTextObject.pop_back();
    }
    auto marks = std::make_shared<MarkList>(*m_marks);
    marks->pop_back();
    m_marks = std::move(marks);
}

void Builder::MarkPoint(const char* tag, pdf_obj* raw)
{
    NewObject(ObjectKind::MarkPoint).point = MakeMark(tag, raw);
}

NamedRes Builder::Lookup(ResKind kind, const char* name) const
{
    NamedRes res;
    // The name is kept even when nothing is found, so the reference alone tells whether the
    // resource exists.
    res.name = name ? name : "";
    if (!name || !*name)
        return res;
    fz_context* ctx = ThreadContext();
    pdf_obj* category = pdf_dict_gets(ctx, m_resources, ResourceCategory(kind));
    pdf_obj* value = pdf_dict_gets(ctx, category, name);
    if (!value)
        return res;
    auto found = m_found.find(value);
    if (found == m_found.end())
        found = m_found.emplace(value, PdfRef(m_doc, value)).first;
    res.ref = found->second;
    return res;
}

ObjectData& Builder::NewObject(ObjectKind kind)
{
    if (m_result.objects.size() >= kMaxObjectsPerPage) {
        // Set before the throw, because MuPDF can count an error and read on; the flag then still
        // keeps Run from calling the result complete.
        m_result.tooLarge = true;
        throw std::length_error("too many objects");
    }
    ObjectData& object = m_result.objects.emplace_back();
    object.kind = kind;
    object.ctm = Top().ctm;
    object.clips = Top().clips;
    object.params = Top().params;
    object.marks = m_marks;
    if (kind == ObjectKind::Text && m_inText)
        object.textObject = m_textObject;
    return object;
}

void Builder::Finish()
{
    // A clip that only one object is painted through belongs to that object.
    std::unordered_map<const ClipEntry*, int> counts;
    for (const ObjectData& object : m_result.objects)
        for (const auto& entry : *object.clips)
            ++counts[entry.get()];
    // An entry no object is drawn through gets 0. Clips a form inherits from its page are in the
    // objects' lists but not in m_clipEntries, so their sharers keep the value they had.
    for (auto& entry : m_clipEntries)
        entry->sharers = counts[entry.get()];
}

std::vector<TextItem> ItemsOfArray(fz_context* ctx, pdf_obj* array)
{
    std::vector<TextItem> items;
    const int n = pdf_array_len(ctx, array);
    items.reserve(static_cast<size_t>(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        pdf_obj* item = pdf_array_get(ctx, array, i);
        // An array of (A), -120 and (B) becomes three items: A, a bare adjustment of -120, and B.
        // Empty strings and elements of other types are dropped. The length is passed on because a
        // string may contain zero bytes.
        if (pdf_is_string(ctx, item)) {
            const size_t length = pdf_to_str_len(ctx, item);
            if (length > 0)
                items.push_back(TextItem{std::string(pdf_to_str_buf(ctx, item), length), 0});
        } else if (pdf_is_number(ctx, item)) {
            items.push_back(TextItem{{}, pdf_to_real(ctx, item)});
        }
    }
    return items;
}

std::vector<TextItem> ItemsOfString(const char* text, size_t length)
{
    std::vector<TextItem> items;
    if (length > 0)
        items.push_back(TextItem{std::string(text, length), 0});
    return items;
}

void SetUpProcessor(Processor* p)
{
    // The lambdas capture nothing, so they convert to the plain function pointers MuPDF calls, and
    // they reach the Builder through B.
    pdf_processor& s = p->super;
    s.usage = nullptr;  // every optional content group counts as shown: nothing is skipped

    s.op_w = [](fz_context* ctx, pdf_processor* proc, float v) {
        Guarded(ctx, [&] { B(proc).Params().lineWidth = v; });
    };
    s.op_j = [](fz_context* ctx, pdf_processor* proc, int v) { Guarded(ctx, [&] { B(proc).Params().lineJoin = v; }); };
    s.op_J = [](fz_context* ctx, pdf_processor* proc, int v) { Guarded(ctx, [&] { B(proc).Params().lineCap = v; }); };
    s.op_M = [](fz_context* ctx, pdf_processor* proc, float v) {
        Guarded(ctx, [&] { B(proc).Params().miterLimit = v; });
    };
    s.op_d = [](fz_context* ctx, pdf_processor* proc, pdf_obj* array, float phase) {
        Guarded(ctx, [&] { B(proc).SetDash(ctx, array, phase); });
    };
    s.op_ri = [](fz_context* ctx, pdf_processor* proc, const char* v) {
        Guarded(ctx, [&] { B(proc).Params().intent = v ? v : ""; });
    };
    s.op_i = [](fz_context* ctx, pdf_processor* proc, float v) {
        Guarded(ctx, [&] { B(proc).Params().flatness = v; });
    };
    // MuPDF reports one gs in pieces: this call, then one for each entry it acts on, then
    // op_gs_end.
    s.op_gs_begin = [](fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* dict) {
        Guarded(ctx, [&] { B(proc).BeginExtGState(name, dict); });
    };
    s.op_gs_SMask = [](fz_context* ctx, pdf_processor* proc, pdf_obj* smask, pdf_obj*, float*, int) {
        Guarded(ctx, [&] { B(proc).FlushTextClip(); });
        if (smask)
            B(proc).SoftMaskSet();
    };
    // ExtGState entries that make MuPDF flush text (their values are kept with the ExtGState).
    s.op_gs_BM = [](fz_context* ctx, pdf_processor* proc, const char*) {
        Guarded(ctx, [&] { B(proc).FlushTextClip(); });
    };
    s.op_gs_ca = [](fz_context* ctx, pdf_processor* proc, float) { Guarded(ctx, [&] { B(proc).FlushTextClip(); }); };
    s.op_gs_CA = [](fz_context* ctx, pdf_processor* proc, float) { Guarded(ctx, [&] { B(proc).FlushTextClip(); }); };
    s.op_gs_OP = [](fz_context* ctx, pdf_processor* proc, int) { Guarded(ctx, [&] { B(proc).FlushTextClip(); }); };
    s.op_gs_op = [](fz_context* ctx, pdf_processor* proc, int) { Guarded(ctx, [&] { B(proc).FlushTextClip(); }); };
    s.op_gs_OPM = [](fz_context* ctx, pdf_processor* proc, int) { Guarded(ctx, [&] { B(proc).FlushTextClip(); }); };
    s.op_gs_UseBlackPtComp = [](fz_context* ctx, pdf_processor* proc, pdf_obj*) {
        Guarded(ctx, [&] { B(proc).FlushTextClip(); });
    };
    s.op_gs_end = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).EndExtGState(); }); };

    s.op_q = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Save(); }); };
    s.op_Q = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Restore(); }); };
    s.op_cm = [](fz_context*, pdf_processor* proc, float a, float b, float c, float d, float e, float f) {
        B(proc).Concat(fz_matrix{a, b, c, d, e, f});
    };

    s.op_m = [](fz_context* ctx, pdf_processor* proc, float x, float y) {
        Guarded(ctx, [&] { B(proc).PathOp('m', {x, y}); });
    };
    s.op_l = [](fz_context* ctx, pdf_processor* proc, float x, float y) {
        Guarded(ctx, [&] { B(proc).PathOp('l', {x, y}); });
    };
    s.op_c = [](fz_context* ctx, pdf_processor* proc, float a, float b, float c, float d, float e, float f) {
        Guarded(ctx, [&] { B(proc).PathOp('c', {a, b, c, d, e, f}); });
    };
    s.op_v = [](fz_context* ctx, pdf_processor* proc, float a, float b, float c, float d) {
        Guarded(ctx, [&] { B(proc).PathOp('v', {a, b, c, d}); });
    };
    s.op_y = [](fz_context* ctx, pdf_processor* proc, float a, float b, float c, float d) {
        Guarded(ctx, [&] { B(proc).PathOp('y', {a, b, c, d}); });
    };
    s.op_h = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).PathOp('h', {}); }); };
    s.op_re = [](fz_context* ctx, pdf_processor* proc, float x, float y, float w, float h) {
        Guarded(ctx, [&] { B(proc).PathOp('r', {x, y, w, h}); });
    };

    s.op_S = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Paint("S"); }); };
    s.op_s = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Paint("s"); }); };
    s.op_F = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Paint("f"); }); };
    s.op_f = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Paint("f"); }); };
    s.op_fstar = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Paint("f*"); }); };
    s.op_B = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Paint("B"); }); };
    s.op_Bstar = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Paint("B*"); }); };
    s.op_b = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Paint("b"); }); };
    s.op_bstar = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Paint("b*"); }); };
    s.op_n = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).Paint(nullptr); }); };
    s.op_W = [](fz_context*, pdf_processor* proc) { B(proc).Clip(false); };
    s.op_Wstar = [](fz_context*, pdf_processor* proc) { B(proc).Clip(true); };

    s.op_BT = [](fz_context*, pdf_processor* proc) { B(proc).BeginText(); };
    s.op_ET = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).EndText(); }); };
    // Text parameters are plain values inside the state, so these write in place, with no copy of
    // the shared parameters and no flush.
    s.op_Tc = [](fz_context*, pdf_processor* proc, float v) { B(proc).Text().charSpace = v; };
    s.op_Tw = [](fz_context*, pdf_processor* proc, float v) { B(proc).Text().wordSpace = v; };
    s.op_Tz = [](fz_context*, pdf_processor* proc, float v) { B(proc).Text().scale = v; };
    s.op_TL = [](fz_context*, pdf_processor* proc, float v) { B(proc).SetLeading(v); };
    s.op_Tf = [](fz_context* ctx, pdf_processor* proc, const char* name, pdf_font_desc* font, float size) {
        Guarded(ctx, [&] { B(proc).SetFont(name, font, size); });
    };
    s.op_Tr = [](fz_context*, pdf_processor* proc, int v) { B(proc).Text().render = v; };
    s.op_Ts = [](fz_context*, pdf_processor* proc, float v) { B(proc).Text().rise = v; };
    s.op_Td = [](fz_context*, pdf_processor* proc, float x, float y) { B(proc).MoveText(x, y, false); };
    s.op_TD = [](fz_context*, pdf_processor* proc, float x, float y) { B(proc).MoveText(x, y, true); };
    s.op_Tm = [](fz_context*, pdf_processor* proc, float a, float b, float c, float d, float e, float f) {
        B(proc).SetTextMatrix(fz_matrix{a, b, c, d, e, f});
    };
    s.op_Tstar = [](fz_context*, pdf_processor* proc) { B(proc).NextLine(); };
    s.op_TJ = [](fz_context* ctx, pdf_processor* proc, pdf_obj* array) {
        Guarded(ctx, [&] { B(proc).Show(ItemsOfArray(ctx, array)); });
    };
    s.op_Tj = [](fz_context* ctx, pdf_processor* proc, char* text, size_t length) {
        Guarded(ctx, [&] { B(proc).Show(ItemsOfString(text, length)); });
    };
    s.op_squote = [](fz_context* ctx, pdf_processor* proc, char* text, size_t length) {
        Guarded(ctx, [&] {
            B(proc).NextLine();
            B(proc).Show(ItemsOfString(text, length));
        });
    };
    s.op_dquote = [](fz_context* ctx, pdf_processor* proc, float aw, float ac, char* text, size_t length) {
        Guarded(ctx, [&] {
            // Both spacings stay set after the operator, as if by Tw and Tc, and must be in place
            // before Show lays out the glyphs.
            B(proc).Text().wordSpace = aw;
            B(proc).Text().charSpace = ac;
            B(proc).NextLine();
            B(proc).Show(ItemsOfString(text, length));
        });
    };

    s.op_CS = [](fz_context* ctx, pdf_processor* proc, const char* name, fz_colorspace*) {
        Guarded(ctx, [&] { B(proc).SetSpace(true, name); });
    };
    s.op_cs = [](fz_context* ctx, pdf_processor* proc, const char* name, fz_colorspace*) {
        Guarded(ctx, [&] { B(proc).SetSpace(false, name); });
    };
    s.op_SC_pattern = [](fz_context* ctx, pdf_processor* proc, const char* name, pdf_pattern*, int n, float* v) {
        Guarded(ctx, [&] { B(proc).SetPattern(true, name, n, v); });
    };
    s.op_sc_pattern = [](fz_context* ctx, pdf_processor* proc, const char* name, pdf_pattern*, int n, float* v) {
        Guarded(ctx, [&] { B(proc).SetPattern(false, name, n, v); });
    };
    s.op_SC_shade = [](fz_context* ctx, pdf_processor* proc, const char* name, fz_shade*) {
        Guarded(ctx, [&] { B(proc).SetPattern(true, name, 0, nullptr); });
    };
    s.op_sc_shade = [](fz_context* ctx, pdf_processor* proc, const char* name, fz_shade*) {
        Guarded(ctx, [&] { B(proc).SetPattern(false, name, 0, nullptr); });
    };
    s.op_SC_color = [](fz_context* ctx, pdf_processor* proc, int n, float* v) {
        Guarded(ctx, [&] { B(proc).SetValues(true, n, v); });
    };
    s.op_sc_color = [](fz_context* ctx, pdf_processor* proc, int n, float* v) {
        Guarded(ctx, [&] { B(proc).SetValues(false, n, v); });
    };
    s.op_G = [](fz_context* ctx, pdf_processor* proc, float g) {
        Guarded(ctx, [&] { B(proc).SetDevice(true, "DeviceGray", {g}); });
    };
    s.op_g = [](fz_context* ctx, pdf_processor* proc, float g) {
        Guarded(ctx, [&] { B(proc).SetDevice(false, "DeviceGray", {g}); });
    };
    s.op_RG = [](fz_context* ctx, pdf_processor* proc, float r, float g, float b) {
        Guarded(ctx, [&] { B(proc).SetDevice(true, "DeviceRGB", {r, g, b}); });
    };
    s.op_rg = [](fz_context* ctx, pdf_processor* proc, float r, float g, float b) {
        Guarded(ctx, [&] { B(proc).SetDevice(false, "DeviceRGB", {r, g, b}); });
    };
    s.op_K = [](fz_context* ctx, pdf_processor* proc, float c, float m, float y, float k) {
        Guarded(ctx, [&] { B(proc).SetDevice(true, "DeviceCMYK", {c, m, y, k}); });
    };
    s.op_k = [](fz_context* ctx, pdf_processor* proc, float c, float m, float y, float k) {
        Guarded(ctx, [&] { B(proc).SetDevice(false, "DeviceCMYK", {c, m, y, k}); });
    };

    s.op_BI = [](fz_context* ctx, pdf_processor* proc, fz_image* image, const char* space) {
        Guarded(ctx, [&] { B(proc).Image(nullptr, image, space); });
    };
    s.op_sh = [](fz_context* ctx, pdf_processor* proc, const char* name, fz_shade*) {
        Guarded(ctx, [&] { B(proc).Shading(name); });
    };
    s.op_Do_image = [](fz_context* ctx, pdf_processor* proc, const char* name, fz_image*) {
        Guarded(ctx, [&] { B(proc).Image(name, nullptr); });
    };
    s.op_Do_form = [](fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form, pdf_obj* outer) {
        Guarded(ctx, [&] { B(proc).Form(name, form, outer); });
    };

    s.op_MP = [](fz_context* ctx, pdf_processor* proc, const char* tag) {
        Guarded(ctx, [&] { B(proc).MarkPoint(tag, nullptr); });
    };
    s.op_DP = [](fz_context* ctx, pdf_processor* proc, const char* tag, pdf_obj* raw, pdf_obj*) {
        Guarded(ctx, [&] { B(proc).MarkPoint(tag, raw); });
    };
    s.op_BMC = [](fz_context* ctx, pdf_processor* proc, const char* tag) {
        Guarded(ctx, [&] { B(proc).BeginMark(tag, nullptr); });
    };
    s.op_BDC = [](fz_context* ctx, pdf_processor* proc, const char* tag, pdf_obj* raw, pdf_obj*) {
        Guarded(ctx, [&] { B(proc).BeginMark(tag, raw); });
    };
    s.op_EMC = [](fz_context* ctx, pdf_processor* proc) { Guarded(ctx, [&] { B(proc).EndMark(); }); };
}

}  // namespace

namespace {

// Runs contents (a content stream, an array of them, or a form XObject) under resources into
// builder; false when MuPDF failed.
ParseResult Run(fz_context* ctx, pdf_document* doc, Builder& builder, pdf_obj* resources, pdf_obj* contents,
                fz_cookie* cookie)
{
    Processor* processor = nullptr;
    bool ok = true;
    // fz_try is built on setjmp: locals changed inside it must go through fz_var to keep their
    // value after an error, and no object with a destructor is made inside.
    fz_var(processor);
    fz_var(ok);
    fz_try(ctx)
    {
        // MuPDF allocates the whole Processor by its size and frees it on drop; no C++ constructor
        // or destructor runs, so it may hold only plain members.
        processor = static_cast<Processor*>(pdf_new_processor(ctx, sizeof(Processor)));
        processor->builder = &builder;
        SetUpProcessor(processor);
        pdf_process_contents(ctx, &processor->super, doc, resources, contents, cookie);
        pdf_close_processor(ctx, &processor->super);
    }
    fz_always(ctx)
    {
        pdf_drop_processor(ctx, processor ? &processor->super : nullptr);
    }
    fz_catch(ctx)
    {
        ok = false;
    }
    ParseResult& result = builder.Result();
    try {
        // Done after a failed run too, so that a partial result also has its clip counts.
        builder.Finish();
    } catch (...) {
        ok = false;
    }
    // With 99 errors the result can still be complete, with 100 it cannot. The cookie is not reset
    // here, so errors it brought along count as well.
    result.errors = cookie->errors;
    result.complete =
        ok && !CookieAborted(cookie) && cookie->incomplete == 0 && cookie->errors < kMaxErrors && !result.tooLarge;
    // result is a reference into the builder, so without the explicit move it would be copied; the
    // builder is spent afterwards.
    return std::move(result);
}

}  // namespace

ParseResult ParsePageContent(fz_context* ctx, pdf_document* doc, pdf_obj* pageObj, fz_cookie* cookie)
{
    ParseResult failed;
    if (!ctx || !doc || !pageObj || !cookie)
        return failed;
    pdf_obj* resources = nullptr;
    pdf_obj* contents = nullptr;
    fz_var(resources);
    fz_var(contents);
    fz_try(ctx)
    {
        // Resources may be inherited from a parent node of the page tree, while Contents belongs
        // to the page itself.
        resources = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
        contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
    }
    fz_catch(ctx)
    {
        return failed;
    }
    // Made outside fz_try, since an error jumping out of that block would skip the destructor.
    Builder builder(doc, resources);
    return Run(ctx, doc, builder, resources, contents, cookie);
}

// A form with a Group is composited as a unit, and one with OC is shown or hidden as a whole;
// drawing their contents one by one would lose that, so both are refused. An error while reading
// the dictionary also gives false.
bool FormIsOpenable(fz_context* ctx, const ObjectData& form)
{
    pdf_obj* xobject = form.kind == ObjectKind::Form ? form.resource.ref.Obj() : nullptr;
    if (!ctx || !xobject)
        return false;
    bool openable = false;
    fz_var(openable);
    fz_try(ctx)
    {
        openable = pdf_is_stream(ctx, xobject) &&
            pdf_name_eq(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Subtype)), PDF_NAME(Form)) &&
            !pdf_dict_get(ctx, xobject, PDF_NAME(Group)) && !pdf_dict_get(ctx, xobject, PDF_NAME(OC));
    }
    fz_catch(ctx)
    {
        openable = false;
    }
    return openable;
}

ParseResult ParseFormContent(fz_context* ctx, pdf_document* doc, const ObjectData& form, int firstTextObject,
                             fz_cookie* cookie)
{
    ParseResult failed;
    if (!ctx || !doc || !cookie || !FormIsOpenable(ctx, form))
        return failed;
    pdf_obj* xobject = form.resource.ref.Obj();
    pdf_obj* resources = nullptr;
    fz_rect box = fz_empty_rect;
    fz_matrix matrix = fz_identity;
    fz_var(xobject);
    fz_var(resources);
    fz_try(ctx)
    {
        resources = pdf_xobject_resources(ctx, xobject);
        box = pdf_xobject_bbox(ctx, xobject);
        matrix = pdf_xobject_matrix(ctx, xobject);
    }
    fz_catch(ctx)
    {
        return failed;
    }
    // As a form is drawn: its matrix after the state's CTM, then its box as a clip.
    GState state;
    // The form's matrix acts first: with a matrix moving by 5 under a CTM that doubles sizes, the
    // form's origin is shifted by 10.
    state.ctm = fz_concat(matrix, form.ctm);
    state.params = form.params ? form.params : DefaultParams();
    auto entry = std::make_shared<ClipEntry>();
    entry->path.ops = {'r'};
    // From corners to origin and size, as the letter r expects: a box from 10 20 to 110 70 gives
    // 10 20 100 50.
    entry->path.coords = {box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    entry->path = entry->path.Transformed(state.ctm);
    state.clips = form.clips ? form.clips : NoClips();
    Builder builder(doc, resources);
    builder.StartFrom(state, std::move(entry), form.marks ? form.marks : NoMarks(), firstTextObject);
    ParseResult result = Run(ctx, doc, builder, resources, xobject, cookie);
    // Text shown in a font the form leaves to the state it is drawn in: that state's text
    // parameters are not kept with the form's object, so its content cannot stand in for it.
    if (result.showsWithoutFont > 0)
        result.complete = false;
    return result;
}

}  // namespace orvend::engine::content
