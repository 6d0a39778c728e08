/*
 * Turns page objects back into a content stream, one Write call per object in painting order, with
 * Finish called last to close what is open and hand the text over. The writer remembers what the
 * stream has already established (graphics and text state, CTM, open q, open marks, open BT) and
 * writes operators for what differs. Objects with a clip, a CTM or an ExtGState go inside a q … Q
 * group, which following objects share while FitsGroup allows it. Marks sit on a stack with the
 * scope they were opened in, so that text objects, groups and marks are closed in the right order.
 */
#include "engine/content/ContentWriter.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/content/GlyphLayout.h"
#include "engine/content/MuCall.h"
#include "engine/content/PdfSyntax.h"
#include "engine/content/ResourceNamer.h"

namespace orvend::engine::content {
namespace {

bool SameTransform(const fz_matrix& a, const fz_matrix& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

bool IsIdentity(const fz_matrix& m)
{
    return SameTransform(m, fz_identity);
}

// A clip can only shrink, cm only multiplies, and an ExtGState may set things that no operator
// sets back, so these need a Q to undo them. Other state is simply overwritten by the next object
// and can be written at page level.
bool NeedsGroup(const ObjectData& object)
{
    return !object.clips->empty() || !IsIdentity(object.ctm) || !object.params->gs.empty();
}

// Clip steps are compared by pointer: two separate steps with equal paths count as different,
// which costs a new group but does not change the drawing.
bool SameClips(const ClipList& a, const ClipList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Returns 0 for Pattern and for names of resources, which WriteColour then writes with cs and scn.
int DeviceComponents(const std::string& space)
{
    if (space == "DeviceGray")
        return 1;
    if (space == "DeviceRGB")
        return 3;
    if (space == "DeviceCMYK")
        return 4;
    return 0;
}

// The matrix M with M × from = to, in double precision; false when from cannot be inverted.
bool RelativeMatrix(const fz_matrix& from, const fz_matrix& to, fz_matrix* out)
{
    // cm puts its matrix in front of the current one, so the step is to × inverse(from). With from
    // scaling by 2 and to scaling by 2 and shifting by 10, the step shifts by 5, as that shift is
    // itself doubled.
    const double det = static_cast<double>(from.a) * from.d - static_cast<double>(from.b) * from.c;
    // A uniform scale below about 1e-7 already counts as singular here, since the determinant is
    // its square.
    if (std::fabs(det) < 1e-14)
        return false;
    const double ia = from.d / det, ib = -from.b / det, ic = -from.c / det, id = from.a / det;
    const double ie = (static_cast<double>(from.c) * from.f - static_cast<double>(from.d) * from.e) / det;
    const double iff = (static_cast<double>(from.b) * from.e - static_cast<double>(from.a) * from.f) / det;
    out->a = static_cast<float>(to.a * ia + to.b * ic);
    out->b = static_cast<float>(to.a * ib + to.b * id);
    out->c = static_cast<float>(to.c * ia + to.d * ic);
    out->d = static_cast<float>(to.c * ib + to.d * id);
    out->e = static_cast<float>(to.e * ia + to.f * ic + ie);
    out->f = static_cast<float>(to.e * ib + to.f * id + iff);
    return true;
}

// Compares with the context's own device spaces by pointer, so another space with the same number
// of components gives null.
const char* DeviceInlineSpace(fz_context* ctx, fz_colorspace* space)
{
    if (space == fz_device_gray(ctx))
        return "G";
    if (space == fz_device_rgb(ctx))
        return "RGB";
    if (space == fz_device_cmyk(ctx))
        return "CMYK";
    return nullptr;
}

// The inline name of the device base of an Indexed space, or null.
const char* IndexedInlineBase(fz_context* ctx, fz_colorspace* space)
{
    if (!space || fz_colorspace_type(ctx, space) != FZ_COLORSPACE_INDEXED)
        return nullptr;
    return DeviceInlineSpace(ctx, space->u.indexed.base);
}

// Whether an inline image can be written inline again from what MuPDF kept of it: its
// compressed bytes with a filter that inline images may use, and a colour space that is a
// device space or a named resource.
bool CanWriteInline(fz_context* ctx, const ObjectData& object)
{
    fz_image* image = object.inlineImage.Get();
    fz_compressed_buffer* compressed = image ? fz_compressed_image_buffer(ctx, image) : nullptr;
    // An inline image dictionary has no key for a mask or a colour key, so such an image cannot
    // stay inline.
    if (!compressed || !compressed->buffer || image->mask || image->use_colorkey)
        return false;
    switch (compressed->params.type) {
    case FZ_IMAGE_RAW:
    case FZ_IMAGE_FLATE:
    case FZ_IMAGE_LZW:
    case FZ_IMAGE_RLD:
    case FZ_IMAGE_FAX:
    case FZ_IMAGE_JPEG: break;
    default: return false;
    }
    // A stencil mask needs no colour space. The remaining cases are tested in the order in which
    // WriteInlineImage writes them, so the two must be changed together.
    return image->imagemask || DeviceInlineSpace(ctx, image->colorspace) || IndexedInlineBase(ctx, image->colorspace) ||
        object.inlineSpace.ref;
}

}  // namespace

// The values a page's content starts with, so that the first object writes just what differs from
// them. The font name and size stay unset, as there is no default font, and the first text
// therefore writes Tf.
ContentWriter::Emitted ContentWriter::InitialState()
{
    Emitted state;
    state.fill = Colour{};
    state.stroke = Colour{};
    state.lineWidth = 1;
    state.lineCap = 0;
    state.lineJoin = 0;
    state.miterLimit = 10;
    state.dash = std::make_pair(std::vector<float>{}, 0.0f);
    state.intent = std::string();
    state.flatness = -1;
    state.charSpace = 0;
    state.wordSpace = 0;
    state.scale = 100;
    state.rise = 0;
    state.render = 0;
    return state;
}

ContentWriter::ContentWriter(fz_context* ctx, pdf_document* doc, ResourceNamer& names)
    : m_ctx(ctx), m_doc(doc), m_names(names)
{
    m_out.reserve(4096);
}

// Leaves a space behind the number, so another operand or the operator can follow directly.
void ContentWriter::Num(float value)
{
    AppendNumber(m_out, value);
    m_out += ' ';
}

void ContentWriter::Op(const char* op)
{
    m_out += op;
    m_out += '\n';
}

void ContentWriter::BeginText()
{
    if (!m_inText)
        Op("BT");
    m_inText = true;
}

// Writes nothing when no text object is open, so callers need not check first.
void ContentWriter::EndText()
{
    // Marks opened inside the text object end inside it, as they did where they were read.
    while (!m_openScopes.empty() && m_openScopes.back() == Scope::Text)
        CloseTopMark();
    if (m_inText)
        Op("ET");
    m_inText = false;
    // A BT opened for a mark leaves this at 0 until WriteText sets it, so it is not mistaken for a
    // continuation of the text object just ended.
    m_textObject = 0;
}

// m_openMarks and m_openScopes are parallel stacks: OpenMark pushes to both and this pops both.
// EMC ends the innermost sequence, so marks close in reverse order. The caller makes sure that the
// stream is at a place where that mark may end.
void ContentWriter::CloseTopMark()
{
    Op("EMC");
    m_openMarks.pop_back();
    m_openScopes.pop_back();
}

void ContentWriter::SetCtm(const fz_matrix& target)
{
    if (SameTransform(m_ctm, target))
        return;
    fz_matrix step = target;
    // From the identity the target is itself the step and goes out without rounding. Otherwise the
    // step is worked out relative to the CTM the stream already has.
    if (!IsIdentity(m_ctm) && !RelativeMatrix(m_ctm, target, &step))
        return;  // a singular CTM paints nothing; nothing after it can be placed either
    Num(step.a);
    Num(step.b);
    Num(step.c);
    Num(step.d);
    Num(step.e);
    Num(step.f);
    Op("cm");
    m_ctm = target;
}

// Compares by pointer, since two sequences with the same tag are still two sequences. With A and B
// open and an object under A and C, the result is 1: B is closed and C opened.
size_t ContentWriter::CommonMarks(const MarkList& marks) const
{
    size_t common = 0;
    while (common < m_openMarks.size() && common < marks.size() && m_openMarks[common] == marks[common])
        ++common;
    return common;
}

// Text made here has number 0 and so does not count as continuing a text object, even when one is
// open.
bool ContentWriter::ContinuesTextObject(const ObjectData& object) const
{
    return m_inText && object.kind == ObjectKind::Text && object.textObject != 0 && object.textObject == m_textObject;
}

// Closes marks from the innermost outwards until common are left. What must end first depends on
// the scope: a Text mark takes just its EMC, a Group mark needs the text object ended, and a Page
// mark also needs the Q, because the group was opened inside it.
void ContentWriter::CloseMarksAfter(size_t common, const ObjectData& next)
{
    while (m_openMarks.size() > common) {
        const Scope scope = m_openScopes.back();
        if (scope != Scope::Text) {
            // A mark begun before the text object and ended inside it ends there again when the
            // next text was read from the same text object and no q of ours lies in between.
            const bool endsHere = m_openMarks.back()->endsInText && ContinuesTextObject(next) &&
                (scope == Scope::Group || !m_inGroup);
            if (!endsHere) {
                EndText();
                if (scope == Scope::Page)
                    CloseGroup();
            }
        }
        CloseTopMark();
    }
}

// The scope records what encloses the mark: EndText closes Text marks, CloseGroup closes Group
// marks, and Page marks outlive both.
void ContentWriter::OpenMark(const std::shared_ptr<const Mark>& mark, Scope scope)
{
    const bool hasProperties = !mark->properties.name.empty() || mark->inlineProperties;
    WriteMarkOperator(*mark, hasProperties ? "BDC" : "BMC");
    m_openMarks.push_back(mark);
    m_openScopes.push_back(scope);
}

void ContentWriter::OpenMarks(const ObjectData& object, bool keepsText)
{
    const MarkList& marks = *object.marks;
    const bool continues = ContinuesTextObject(object);
    // The marks already open are the first ones of this object's list, because Write has closed
    // those that differ, so the rest follow from that index.
    for (size_t i = m_openMarks.size(); i < marks.size(); ++i) {
        const Mark& mark = *marks[i];
        // BT goes out before the mark, so that the sequence lies wholly inside the text object and
        // EndText will close it there.
        if (keepsText && mark.withinText) {
            BeginText();
            OpenMark(marks[i], Scope::Text);
        } else if (continues && m_inText && mark.beginsInText) {
            // Begun inside the text object and ended after it: MuPDF hides the text before it
            // in the same text object too, so it opens there again and outlives the ET.
            OpenMark(marks[i], m_inGroup ? Scope::Group : Scope::Page);
        } else {
            EndText();
            OpenMark(marks[i], m_inGroup ? Scope::Group : Scope::Page);
        }
    }
}

// Serves sequences (BMC, BDC) and points (MP, DP) alike. The caller must choose the operator that
// matches, as BDC and DP take a properties operand and BMC and MP do not.
void ContentWriter::WriteMarkOperator(const Mark& mark, const char* op)
{
    AppendName(m_out, mark.tag);
    m_out += ' ';
    if (!mark.properties.name.empty()) {
        AppendName(m_out, m_names.NameFor(ResKind::Properties, mark.properties));
        m_out += ' ';
    } else if (mark.inlineProperties) {
        WriteInlineDict(mark.inlineProperties);
        m_out += ' ';
    }
    Op(op);
}

void ContentWriter::WriteInlineDict(const PdfRef& dict)
{
    pdf_obj* obj = m_names.Local(dict.Doc(), dict.Obj());
    char* text = nullptr;
    size_t length = 0;
    // Given no buffer, MuPDF allocates the text itself, and it has to be released with fz_free
    // once copied.
    MuCall(m_ctx, [&] { text = pdf_sprint_obj(m_ctx, nullptr, 0, &length, obj, 1, 0); });
    m_out.append(text, length);
    fz_free(m_ctx, text);
}

// Whether the open q … Q can take this object too. Clips and CTM must match, and the ExtGStates
// already applied must be the start of the object's list: with A applied, an object with A and B
// fits and Write adds B, while one with B alone does not. An object that needs no group must not
// be drawn in one.
bool ContentWriter::FitsGroup(const ObjectData& object) const
{
    if (!m_inGroup || !NeedsGroup(object))
        return false;
    if (m_groupClips != object.clips && !SameClips(*m_groupClips, *object.clips))
        return false;
    if (!SameTransform(m_ctm, object.ctm))
        return false;
    const std::vector<ExtGState>& gs = object.params->gs;
    if (gs.size() < m_groupGs.size())
        return false;
    for (size_t i = 0; i < m_groupGs.size(); ++i)
        if (!(gs[i] == m_groupGs[i]))
            return false;
    // A further ExtGState with a soft mask would first move the CTM to its own, and Write does not
    // set the object's CTM again inside an open group. Such a mask therefore fits only when both
    // CTMs agree.
    for (size_t i = m_groupGs.size(); i < gs.size(); ++i)
        if (gs[i].softMask && !SameTransform(gs[i].ctm, object.ctm))
            return false;
    return true;
}

void ContentWriter::OpenGroup(ObjectData& object)
{
    EndText();
    Op("q");
    m_inGroup = true;
    // Q will bring back the state as it is here, so it is saved before the clips and ExtGStates
    // change it. A text clip, for one, sets a font that is gone after the Q.
    m_outsideGroup = m_state;
    m_groupClips = object.clips;
    // Clips are kept in page space, so they are written before a cm changes the CTM.
    for (const auto& clip : *object.clips)
        WriteClip(*clip);
    m_groupGs.clear();
    for (const ExtGState& gs : object.params->gs)
        WriteExtGState(gs);
    // Comes after the ExtGStates, since one with a soft mask may have left the CTM at its own.
    SetCtm(object.ctm);
    m_lastParams = nullptr;
}

// Ends the group and takes the writer's records back to what Q restores. If the page had line
// width 1 and the group wrote 3, m_state says 1 again, and the next object with width 3 writes it
// anew.
void ContentWriter::CloseGroup()
{
    if (!m_inGroup)
        return;
    EndText();
    // Marks opened after the q must end before the Q, so that the two stay nested.
    while (!m_openScopes.empty() && m_openScopes.back() == Scope::Group)
        CloseTopMark();
    Op("Q");
    m_inGroup = false;
    m_state = m_outsideGroup;
    m_groupClips.reset();
    m_groupGs.clear();
    // cm is written solely inside groups, so the CTM outside them is the identity.
    m_ctm = fz_identity;
    m_lastParams = nullptr;
}

void ContentWriter::WriteExtGState(const ExtGState& gs)
{
    // A soft mask is placed by the CTM in force when gs runs, so that CTM is set first.
    if (gs.softMask)
        SetCtm(gs.ctm);
    AppendName(m_out, m_names.NameFor(ResKind::ExtGState, gs.gs));
    m_out += ' ';
    Op("gs");
    m_groupGs.push_back(gs);
    // Forget what this ExtGState sets, so the object's own values are written after it.
    pdf_obj* dict = gs.gs.ref ? pdf_resolve_indirect(m_ctx, gs.gs.ref.Obj()) : nullptr;
    // An emptied entry in m_state equals no value, so WriteParams or WriteTextParams writes its
    // operator again. If the ExtGState sets LW 5 and the object's width is 2, the 2 follows the gs
    // and wins.
    auto has = [&](pdf_obj* key) { return dict && pdf_dict_get(m_ctx, dict, key) != nullptr; };
    if (has(PDF_NAME(LW)))
        m_state.lineWidth.reset();
    if (has(PDF_NAME(LC)))
        m_state.lineCap.reset();
    if (has(PDF_NAME(LJ)))
        m_state.lineJoin.reset();
    if (has(PDF_NAME(ML)))
        m_state.miterLimit.reset();
    if (has(PDF_NAME(D)))
        m_state.dash.reset();
    if (has(PDF_NAME(RI)))
        m_state.intent.reset();
    if (has(PDF_NAME(FL)))
        m_state.flatness.reset();
    if (has(PDF_NAME(Font))) {
        m_state.fontName.reset();
        m_state.fontSize.reset();
    }
    // The next object may share the params last written; without this WriteParams would return
    // early and leave the ExtGState's values standing.
    m_lastParams = nullptr;
}

void ContentWriter::WriteClip(const ClipEntry& clip)
{
    // The runs of a text clip share one BT … ET because the clip takes effect at the ET as their
    // union; a text object for each run would intersect them instead. BT is written directly here,
    // as OpenGroup has already ended the open text object.
    if (!clip.text.empty()) {
        Op("BT");
        for (const ClipText& run : clip.text) {
            WriteTextParams(run.params);
            WriteShow(run.show, run.show.tm);
        }
        Op("ET");
        return;
    }
    WritePath(clip.path);
    // W marks the path as a clip and the painting operator after it puts the clip into effect; n
    // does so without painting.
    Op(clip.evenOdd ? "W* n" : "W n");
}

// Stops at the first operator whose operands are missing, just as PathData's own walks do, so what
// is written agrees with the bounds computed for the path.
void ContentWriter::WritePath(const PathData& path)
{
    size_t k = 0;
    for (char op : path.ops) {
        switch (op) {
        case 'm':
        case 'l':
            if (k + 2 > path.coords.size())
                return;
            Num(path.coords[k]);
            Num(path.coords[k + 1]);
            k += 2;
            m_out += op;
            m_out += '\n';
            break;
        case 'c':
            if (k + 6 > path.coords.size())
                return;
            for (int i = 0; i < 6; ++i)
                Num(path.coords[k + i]);
            k += 6;
            Op("c");
            break;
        case 'v':
        case 'y':
        case 'r':
            if (k + 4 > path.coords.size())
                return;
            for (int i = 0; i < 4; ++i)
                Num(path.coords[k + i]);
            k += 4;
            Op(op == 'r' ? "re" : (op == 'v' ? "v" : "y"));
            break;
        case 'h': Op("h"); break;
        default: break;
        }
    }
}

void ContentWriter::WriteColour(bool stroke, const Colour& colour)
{
    const std::string& space = colour.space.name;
    // A space that has a resource counts as named even if its name is that of a device space.
    const int components = colour.space.ref ? 0 : DeviceComponents(space);
    if (components > 0 && colour.pattern.name.empty() && colour.values.size() == static_cast<size_t>(components)) {
        for (float value : colour.values)
            Num(value);
        // Indexed by the number of components (1, 3 or 4); the empty slots are not reached, since
        // DeviceComponents gives no 2 and the test above excludes 0.
        static const char* const kFill[] = {"", "g", "", "rg", "k"};
        static const char* const kStroke[] = {"", "G", "", "RG", "K"};
        Op(stroke ? kStroke[components] : kFill[components]);
    } else {
        // Device spaces and Pattern are written by their own names; other spaces go through the
        // resource dictionary.
        const bool named = colour.space.ref || DeviceComponents(space) == 0;
        AppendName(m_out, named && space != "Pattern" ? m_names.NameFor(ResKind::ColorSpace, colour.space) : space);
        m_out += ' ';
        Op(stroke ? "CS" : "cs");
        // The components of an uncoloured pattern come before the pattern's name, as scn expects.
        for (float value : colour.values)
            Num(value);
        if (!colour.pattern.name.empty()) {
            AppendName(m_out, m_names.NameFor(ResKind::Pattern, colour.pattern));
            m_out += ' ';
        }
        // Without components or a pattern, cs alone stands and the space keeps its initial colour,
        // which is what empty values mean.
        if (!colour.values.empty() || !colour.pattern.name.empty())
            Op(stroke ? "SCN" : "scn");
    }
    (stroke ? m_state.stroke : m_state.fill) = colour;
}

void ContentWriter::WriteParams(ObjectData& object)
{
    // Params do not change once made, so the same pointer means that there is nothing to write.
    // Code that changes m_state behind this, such as a gs or a Q, must clear m_lastParams.
    if (object.params.get() == m_lastParams)
        return;
    const GraphicsParams& p = *object.params;
    if (!m_state.fill || !(*m_state.fill == p.fill))
        WriteColour(false, p.fill);
    if (!m_state.stroke || !(*m_state.stroke == p.stroke))
        WriteColour(true, p.stroke);
    // An entry of m_state that was reset differs from any value, so the operator is written then
    // too.
    if (m_state.lineWidth != p.lineWidth) {
        Num(p.lineWidth);
        Op("w");
        m_state.lineWidth = p.lineWidth;
    }
    if (m_state.lineCap != p.lineCap) {
        Num(static_cast<float>(p.lineCap));
        Op("J");
        m_state.lineCap = p.lineCap;
    }
    if (m_state.lineJoin != p.lineJoin) {
        Num(static_cast<float>(p.lineJoin));
        Op("j");
        m_state.lineJoin = p.lineJoin;
    }
    if (m_state.miterLimit != p.miterLimit) {
        Num(p.miterLimit);
        Op("M");
        m_state.miterLimit = p.miterLimit;
    }
    const auto dash = std::make_pair(p.dash, p.dashPhase);
    if (m_state.dash != dash) {
        m_out += '[';
        for (float value : p.dash)
            Num(value);
        m_out += "] ";
        Num(p.dashPhase);
        Op("d");
        m_state.dash = dash;
    }
    if (m_state.intent != p.intent) {
        // No operator takes an intent back to unset, so the name of PDF's default intent is
        // written in its place.
        AppendName(m_out, p.intent.empty() ? "RelativeColorimetric" : p.intent);
        m_out += ' ';
        Op("ri");
        m_state.intent = p.intent;
    }
    if (p.flatness >= 0 && m_state.flatness != p.flatness) {
        Num(p.flatness);
        Op("i");
        m_state.flatness = p.flatness;
    }
    m_lastParams = object.params.get();
}

void ContentWriter::WriteTextParams(const TextParams& text)
{
    // Tf needs a name even when the text has no font, so such text gets a stand-alone one.
    const std::string name =
        text.font.ref || !text.font.name.empty() ? m_names.NameFor(ResKind::Font, text.font) : "FMissing";
    // Tf sets name and size together, so a change in either writes both.
    if (m_state.fontName != name || m_state.fontSize != text.size) {
        AppendName(m_out, name);
        m_out += ' ';
        Num(text.size);
        Op("Tf");
        m_state.fontName = name;
        m_state.fontSize = text.size;
    }
    // Text state lasts beyond ET, so a value written for one text object still holds for the next
    // and is not repeated.
    auto set = [&](std::optional<float>& known, float value, const char* op) {
        if (known != value) {
            Num(value);
            Op(op);
            known = value;
        }
    };
    set(m_state.charSpace, text.charSpace, "Tc");
    set(m_state.wordSpace, text.wordSpace, "Tw");
    set(m_state.scale, text.scale, "Tz");
    set(m_state.rise, text.rise, "Ts");
    if (m_state.render != text.render) {
        Num(static_cast<float>(text.render));
        Op("Tr");
        m_state.render = text.render;
    }
}

// Tm is absolute, so a run's place does not depend on how far the one before it advanced. A single
// string goes out with Tj; several items, or a lone number, need the array of TJ.
void ContentWriter::WriteShow(const TextShow& show, const fz_matrix& tm)
{
    Num(tm.a);
    Num(tm.b);
    Num(tm.c);
    Num(tm.d);
    Num(tm.e);
    Num(tm.f);
    Op("Tm");
    if (show.items.size() == 1 && !show.items[0].IsNumber()) {
        AppendString(m_out, show.items[0].codes);
        m_out += ' ';
        Op("Tj");
        return;
    }
    m_out += '[';
    for (const TextItem& item : show.items) {
        if (item.IsNumber()) {
            AppendNumber(m_out, item.adjust);
            m_out += ' ';
        } else {
            AppendString(m_out, item.codes);
        }
    }
    m_out += "] ";
    Op("TJ");
}

// Text joins a text object that is still open, even one read from a different BT … ET.
// m_textObject then holds the number of the text written last, which is what ContinuesTextObject
// compares with.
void ContentWriter::WriteText(ObjectData& object)
{
    WriteTextParams(object.text);
    BeginText();
    m_textObject = object.textObject;
    WriteShow(object.show, object.show.tm);
}

// Requires CanWriteInline to hold, which Write ensures by turning other images into XObjects
// first; neither the image nor its buffer is checked for null here. The compressed bytes are
// copied as they are, so the dictionary has to describe their filter exactly.
bool ContentWriter::WriteInlineImage(const ObjectData& object)
{
    fz_image* image = object.inlineImage.Get();
    fz_compressed_buffer* compressed = fz_compressed_image_buffer(m_ctx, image);
    const fz_compression_params& params = compressed->params;
    EndText();
    auto entry = [&](const char* key, int value) { m_out += std::string(key) + ' ' + std::to_string(value) + '\n'; };
    auto flag = [](int value) { return value ? "true" : "false"; };
    m_out += "BI\n";
    entry("/W", image->w);
    entry("/H", image->h);
    entry("/BPC", image->bpc);
    if (image->imagemask) {
        m_out += "/IM true\n";
    } else if (const char* device = DeviceInlineSpace(m_ctx, image->colorspace)) {
        m_out += std::string("/CS /") + device + '\n';
    } else if (const char* base = IndexedInlineBase(m_ctx, image->colorspace)) {
        const auto& indexed = image->colorspace->u.indexed;
        // high is the last index, not the count: 255 over an RGB base gives 256 × 3 = 768 bytes.
        const size_t entries = static_cast<size_t>(indexed.high + 1) * static_cast<size_t>(indexed.base->n);
        m_out += std::string("/CS [/I /") + base + ' ' + std::to_string(indexed.high) + ' ';
        AppendString(m_out, std::string_view(reinterpret_cast<const char*>(indexed.lookup), entries));
        m_out += "]\n";
    } else {
        m_out += "/CS ";
        AppendName(m_out, m_names.NameFor(ResKind::ColorSpace, object.inlineSpace));
        m_out += '\n';
    }
    if (image->interpolate)
        m_out += "/I true\n";
    if (image->use_decode) {
        m_out += "/D [";
        // Decode holds a minimum and a maximum for each component, hence twice n.
        for (int i = 0; i < image->n * 2; ++i)
            Num(image->decode[i]);
        m_out += "]\n";
    }
    switch (params.type) {
    case FZ_IMAGE_JPEG:
        m_out += "/F /DCT\n";
        // -1 is left out, so the decoder applies its own default.
        if (params.u.jpeg.color_transform != -1)
            m_out += "/DP << /ColorTransform " + std::to_string(params.u.jpeg.color_transform) + " >>\n";
        break;
    case FZ_IMAGE_FAX:
        m_out += "/F /CCF\n/DP << /K " + std::to_string(params.u.fax.k) + " /Columns " +
            std::to_string(params.u.fax.columns) + " /Rows " + std::to_string(params.u.fax.rows) + " /EndOfLine " +
            flag(params.u.fax.end_of_line) + " /EncodedByteAlign " + flag(params.u.fax.encoded_byte_align) +
            " /EndOfBlock " + flag(params.u.fax.end_of_block) + " /BlackIs1 " + flag(params.u.fax.black_is_1) +
            " /DamagedRowsBeforeError " + std::to_string(params.u.fax.damaged_rows_before_error) + " >>\n";
        break;
    case FZ_IMAGE_RLD: m_out += "/F /RL\n"; break;
    case FZ_IMAGE_FLATE:
        m_out += "/F /Fl\n";
        // Predictor 1 means no prediction, and then the other parameters have no effect and are
        // left out.
        if (params.u.flate.predictor > 1)
            m_out += "/DP << /Predictor " + std::to_string(params.u.flate.predictor) + " /Columns " +
                std::to_string(params.u.flate.columns) + " /Colors " + std::to_string(params.u.flate.colors) +
                " /BitsPerComponent " + std::to_string(params.u.flate.bpc) + " >>\n";
        break;
    case FZ_IMAGE_LZW:
        m_out += "/F /LZW\n/DP << /Predictor " + std::to_string(params.u.lzw.predictor) + " /Columns " +
            std::to_string(params.u.lzw.columns) + " /Colors " + std::to_string(params.u.lzw.colors) +
            " /BitsPerComponent " + std::to_string(params.u.lzw.bpc) + " /EarlyChange " +
            std::to_string(params.u.lzw.early_change) + " >>\n";
        break;
    // Raw data has no filter, so no /F is written.
    default: break;
    }
    unsigned char* data = nullptr;
    const size_t length = fz_buffer_storage(m_ctx, compressed->buffer, &data);
    m_out += "ID\n";
    // Appended by length, since the data is binary and may hold zero bytes. The line break after
    // it sets EI apart from the data.
    m_out.append(reinterpret_cast<const char*>(data), length);
    m_out += "\nEI\n";
    return true;
}

// The params are shared between objects and constant, so references into another document are
// replaced in a copy. Without such references the same pointer comes back, which keeps the sharing
// and lets WriteParams recognise unchanged params.
std::shared_ptr<const GraphicsParams>
ContentWriter::LocalisedParams(const std::shared_ptr<const GraphicsParams>& params)
{
    auto foreign = [&](const PdfRef& ref) { return ref && ref.Doc() != m_doc; };
    auto foreignColour = [&](const Colour& c) { return foreign(c.space.ref) || foreign(c.pattern.ref); };
    bool any = foreignColour(params->fill) || foreignColour(params->stroke);
    for (const ExtGState& gs : params->gs)
        any = any || foreign(gs.gs.ref);
    if (!any)
        return params;
    auto copy = std::make_shared<GraphicsParams>(*params);
    for (Colour* c : {&copy->fill, &copy->stroke}) {
        m_names.Localise(c->space.ref);
        m_names.Localise(c->pattern.ref);
    }
    for (ExtGState& gs : copy->gs)
        m_names.Localise(gs.gs.ref);
    return copy;
}

// Writes one object and whatever has to be closed or opened before it. Marks no longer shared
// close first, then marks that must lie outside q and BT open, then comes the group, then the
// params, then the remaining marks, and last the painting operator. The object itself may change:
// its references are made local and an inline image may become an XObject.
void ContentWriter::Write(ObjectData& object)
{
    // Resources of another document (a copy pasted here, a page taken up from a new file) are
    // made this document's own once, and the object keeps referring to those.
    object.params = LocalisedParams(object.params);
    m_names.Localise(object.text.font.ref);
    m_names.Localise(object.resource.ref);
    m_names.Localise(object.point.properties.ref);
    m_names.Localise(object.point.inlineProperties);
    m_names.Localise(object.inlineSpace.ref);
    if (object.kind == ObjectKind::Image && !object.resource.ref && object.inlineImage.Get() &&
        !CanWriteInline(m_ctx, object)) {
        // What cannot stay inline becomes an image XObject (MuPDF writes device and Indexed
        // colour spaces; other spaces make the write fail, and the page refuses the edit). It
        // writes no Decode and no colour key, so an image with either is refused rather than
        // drawn differently.
        if (object.inlineImage.Get()->use_decode || object.inlineImage.Get()->use_colorkey)
            throw MuPdfError();
        pdf_obj* ref = nullptr;
        fz_image* image = object.inlineImage.Get();
        MuCall(m_ctx, [&] { ref = pdf_add_image(m_ctx, m_doc, image); });
        object.resource = NamedRes{"", PdfRef(m_doc, ref)};
        pdf_drop_obj(m_ctx, ref);
        // With the inline image gone and the resource set, the switch below draws it with Do, and
        // writing the object again reuses the same XObject.
        object.inlineImage = ImageRef();
    }

    // Tested before marks and groups are touched, so an emptied text leaves no empty sequence or q
    // … Q behind.
    if (object.kind == ObjectKind::Text && ShowIsEmpty(object.show))
        return;  // every glyph was removed: nothing to draw
    // Marks are opened where they were begun (Mark::withinText, beginsInText, endsInText) as
    // far as our q/Q allows: the others open outside the text object and outside our q.
    const MarkList& marks = *object.marks;
    // A mark point stays where it is, inside a text object too (MP and DP are allowed there).
    const bool keepsText = object.kind == ObjectKind::Text || (object.kind == ObjectKind::MarkPoint && m_inText);
    CloseMarksAfter(CommonMarks(marks), object);
    // Asked after the marks are closed, as closing one may have ended the text object.
    const bool continues = ContinuesTextObject(object);
    // One past the last mark that has to open outside the text object and the group. Marks nest,
    // so those before it go outside as well: with A begun within the text and a plain B inside A,
    // both open outside; with B around A, B does and A is left to OpenMarks.
    size_t outerEnd = m_openMarks.size();
    for (size_t i = m_openMarks.size(); i < marks.size(); ++i) {
        const Mark& mark = *marks[i];
        const bool placed = (keepsText && mark.withinText) || mark.endsInText || (continues && mark.beginsInText);
        if (!placed)
            outerEnd = i + 1;
    }
    if (outerEnd > m_openMarks.size()) {
        EndText();
        CloseGroup();
        // The size is read afresh, because ending the text object and the group may have closed
        // marks that must now open again.
        for (size_t i = m_openMarks.size(); i < outerEnd; ++i)
            OpenMark(marks[i], Scope::Page);
    }
    if (!keepsText)
        EndText();  // paths, images and the rest are not allowed inside BT … ET
    // Closing the group also closes the marks opened in it; OpenMarks below opens them again for
    // this object.
    if (m_inGroup && !FitsGroup(object))
        CloseGroup();
    if (!m_inGroup && NeedsGroup(object)) {
        OpenGroup(object);
    } else if (m_inGroup) {
        // FitsGroup has made sure that those already applied are the start of this list, so just
        // the ones after them are added.
        const auto& gs = object.params->gs;
        for (size_t i = m_groupGs.size(); i < gs.size(); ++i)
            WriteExtGState(gs[i]);
    }
    // Has to follow the group and its ExtGStates, which would otherwise override the object's own
    // values.
    WriteParams(object);
    OpenMarks(object, keepsText);

    switch (object.kind) {
    case ObjectKind::Text: WriteText(object); break;
    case ObjectKind::Path:
        EndText();
        WritePath(object.path);
        // A path without a painting operator still has to be ended, and n does that without
        // drawing.
        Op(object.paintOp.empty() ? "n" : object.paintOp.c_str());
        break;
    case ObjectKind::Image:
        // An image that has a resource, or was given one above, is drawn like a form, with Do.
        if (!object.resource.ref && object.inlineImage.Get()) {
            WriteInlineImage(object);
            break;
        }
        [[fallthrough]];
    case ObjectKind::Form:
        EndText();
        AppendName(m_out, m_names.NameFor(ResKind::XObject, object.resource));
        m_out += ' ';
        Op("Do");
        break;
    case ObjectKind::Shading:
        EndText();
        AppendName(m_out, m_names.NameFor(ResKind::Shading, object.resource));
        m_out += ' ';
        Op("sh");
        break;
    case ObjectKind::MarkPoint: {
        // There is no EndText here, as a mark point may stand inside a text object.
        const bool hasProperties = !object.point.properties.name.empty() || object.point.inlineProperties;
        WriteMarkOperator(object.point, hasProperties ? "DP" : "MP");
        break;
    }
    }
}

// The order matters: the text object lies inside the group, and the marks still open after the Q
// are those of page scope. The text is moved out, so the writer is not to be used afterwards.
std::string ContentWriter::Finish()
{
    EndText();
    CloseGroup();
    while (!m_openMarks.empty())
        CloseTopMark();
    return std::move(m_out);
}

}  // namespace orvend::engine::content
