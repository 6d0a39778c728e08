/*
 * Turns image and path objects into an XML tree and builds objects from such a tree again. Export
 * writes placement, graphics state, the object's own clips and then either the path or a picture
 * file, whose bare name goes into the tree. Import reads the parts in the same order into a fresh
 * ObjectData and returns null at the first one it refuses, so a half-read object never gets out.
 * Each text format has a writer and a parser here, and the two must change together. Pictures and
 * opacities become new objects in the target page's document during import.
 */
#include "engine/content/ObjectXml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/EngineRef.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_XmlElement.h"
#include "engine/PageImpl.h"
#include "engine/content/ImageFiles.h"
#include "engine/content/ObjectGeometry.h"
#include "engine/content/PageObjectImpl.h"
#include "engine/content/PageObjectList.h"
#include "engine/content/PdfSyntax.h"

namespace orvend::engine::content {
namespace {

// Bounds for XML from outside: what no sound copied object comes near.
constexpr size_t kMaxPathText = 16 * 1024 * 1024;  // characters of one path attribute
// An object carries at most as many points and segments as a pasted annotation may: a path of
// hundreds of thousands of points drawn on the page held every later rendering of it.
constexpr size_t kMaxPathPoints = 262'144;
// A point is two numbers, so this comes to 524,288 numbers for one path.
constexpr size_t kMaxPathNumbers = 2 * kMaxPathPoints;
// Operators need a bound of their own because "h" carries no numbers and would never reach the
// number bound.
constexpr size_t kMaxPathSegments = kMaxPathPoints;
// Import refuses the object at a 65th clip instead of dropping it, since a dropped clip would
// uncover more of the drawing.
constexpr int kMaxClips = 64;
// Compared with the magnitude of path numbers and placement entries, which are refused beyond it;
// dash lengths and phase are clamped to it instead.
constexpr float kMaxCoordinate = 1e7f;
constexpr size_t kMaxFileName = 255;

// Export writes this tag and import requires it, so both sides use the one constant.
const char* const kRoot = "PageObject";

// Puts one space between numbers and none at the ends. An empty list gives an empty text, which
// ParseNumbers reads back as an empty list.
std::string NumbersText(const std::vector<float>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += ' ';
        AppendNumber(text, values[i]);
    }
    return text;
}

// Walks operators and coordinates in step, with k at the first coordinate not yet written. The
// operators m and l with coordinates 0 0 10 0 give "m 0 0 l 10 0". The operand counts must match
// those in ParsePathText.
std::string PathText(const PathData& path)
{
    std::string text;
    size_t k = 0;
    for (char op : path.ops) {
        int n = 0;
        switch (op) {
        case 'm':
        case 'l': n = 2; break;
        case 'c': n = 6; break;
        case 'v':
        case 'y':
        case 'r': n = 4; break;
        // "h" ends up here, and so would an unknown operator, which is written without numbers and
        // then refused by ParsePathText.
        default: n = 0; break;
        }
        // Coordinates that run out end the text after the last complete operator, so nothing is
        // read past the vector.
        if (k + static_cast<size_t>(n) > path.coords.size())
            break;
        if (!text.empty())
            text += ' ';
        text += op;
        for (int i = 0; i < n; ++i) {
            text += ' ';
            AppendNumber(text, path.coords[k + i]);
        }
        k += static_cast<size_t>(n);
    }
    return text;
}

// Reads "m x y l x y c … h r x y w h"; false for anything else or beyond the bounds.
bool ParsePathText(const char* text, PathData* out)
{
    if (!text)
        return false;
    const std::string_view all(text);
    // Checked before parsing starts, so an overlong text costs one scan and no allocation.
    if (all.size() > kMaxPathText)
        return false;
    // Filled locally and moved to the caller only at the end, so a refusal halfway leaves *out as
    // it was.
    PathData path;
    const char* at = text;
    auto skipSpace = [&] {
        while (*at == ' ' || *at == '\n' || *at == '\t' || *at == '\r')
            ++at;
    };
    // An empty or blank text passes and gives an empty path; a caller that needs a drawing has to
    // test for that itself.
    for (skipSpace(); *at; skipSpace()) {
        const char op = *at++;
        int n = 0;
        switch (op) {
        case 'm':
        case 'l': n = 2; break;
        case 'c': n = 6; break;
        case 'v':
        case 'y':
        case 'r': n = 4; break;
        case 'h': n = 0; break;
        default: return false;
        }
        path.ops.push_back(op);
        if (path.ops.size() > kMaxPathSegments)
            return false;
        for (int i = 0; i < n; ++i) {
            skipSpace();
            char* end = nullptr;
            const float value = std::strtof(at, &end);
            // strtof also accepts "inf" and "nan", which is why finiteness is tested. When no
            // number follows, end stays at the start, so an operator short of operands is refused.
            if (end == at || !std::isfinite(value) || std::fabs(value) > kMaxCoordinate)
                return false;
            at = end;
            path.coords.push_back(value);
        }
        // Tested once per operator, so the vector can pass the bound by at most the six numbers of
        // one "c" before the path is refused.
        if (path.coords.size() > kMaxPathNumbers)
            return false;
    }
    *out = std::move(path);
    return true;
}

// Null counts as an empty text and succeeds with no values. On failure *out keeps its old content.
bool ParseNumbers(const char* text, size_t most, std::vector<float>* out)
{
    std::vector<float> values;
    const char* at = text ? text : "";
    while (*at) {
        while (*at == ' ')
            ++at;
        if (!*at)
            break;
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        // The count is tested before the push: with a limit of 4, the fifth number fails the whole
        // list instead of being cut off.
        if (end == at || !std::isfinite(value) || values.size() >= most)
            return false;
        values.push_back(value);
        at = end;
    }
    *out = std::move(values);
    return true;
}

// A colour as device values for the clipboard: its own device space, RGB for other spaces,
// grey for patterns.
void ExportColour(const Colour& colour, std::string* space, std::vector<float>* values)
{
    const std::string& name = colour.space.name;
    // A space with a reference is a resource of the document, whatever its name says, so its
    // values can't be passed on as device values.
    const bool device = !colour.space.ref && (name == "DeviceGray" || name == "DeviceRGB" || name == "DeviceCMYK");
    if (colour.pattern.name.empty() && device && !colour.values.empty()) {
        *space = name == "DeviceGray" ? "gray" : (name == "DeviceRGB" ? "rgb" : "cmyk");
        *values = colour.values;
        return;
    }
    *space = "gray";
    *values = {0.5f};
    // Mid grey is already in the output at this point, so each return or failure below still
    // leaves a usable colour.
    fz_context* ctx = ThreadContext();
    if (!ctx || !colour.pattern.name.empty() || !colour.space.ref)
        return;
    fz_colorspace* source = nullptr;
    // MuPDF leaves a failed fz_try by a long jump; fz_var keeps the pointer's value dependable in
    // fz_always.
    fz_var(source);
    fz_try(ctx)
    {
        source = pdf_load_colorspace(ctx, colour.space.ref.Obj());
        const int n = fz_colorspace_n(ctx, source);
        // The conversion reads n components from the vector, so a shorter one must not reach it.
        // Surplus values are ignored, and a colour that fails the test stays grey.
        if (static_cast<int>(colour.values.size()) >= n && n <= FZ_MAX_COLORS) {
            float rgb[3] = {0, 0, 0};
            fz_convert_color(ctx, source, colour.values.data(), fz_device_rgb(ctx), rgb, nullptr,
                             fz_default_color_params);
            *space = "rgb";
            *values = {rgb[0], rgb[1], rgb[2]};
        }
    }
    fz_always(ctx)
    {
        fz_drop_colorspace(ctx, source);
    }
    // An unreadable colour space doesn't stop the export; the error ends here and grey is used.
    fz_catch(ctx)
    {
    }
}

// The constant opacities and blend mode the object's ExtGStates leave in effect.
void Transparency(const GraphicsParams& params, float* fillAlpha, float* strokeAlpha, std::string* blend)
{
    *fillAlpha = 1;
    *strokeAlpha = 1;
    blend->clear();
    fz_context* ctx = ThreadContext();
    // States are applied in order and key by key, as a row of gs operators would be. If the first
    // sets ca 0.5 and the second only CA 0.3, the result is fill 0.5 and stroke 0.3.
    for (const ExtGState& gs : params.gs) {
        pdf_obj* dict = gs.gs.ref ? pdf_resolve_indirect(ctx, gs.gs.ref.Obj()) : nullptr;
        if (!dict)
            continue;
        if (pdf_obj* ca = pdf_dict_get(ctx, dict, PDF_NAME(ca)); pdf_is_number(ctx, ca))
            *fillAlpha = pdf_to_real(ctx, ca);
        if (pdf_obj* ca = pdf_dict_get(ctx, dict, PDF_NAME(CA)); pdf_is_number(ctx, ca))
            *strokeAlpha = pdf_to_real(ctx, ca);
        pdf_obj* bm = pdf_dict_get(ctx, dict, PDF_NAME(BM));
        // PDF allows an array of blend modes in order of preference; the first entry is taken.
        if (pdf_is_array(ctx, bm))
            bm = pdf_array_get(ctx, bm, 0);
        if (pdf_is_name(ctx, bm))
            *blend = pdf_to_name(ctx, bm);
    }
}

// Returns a borrowed pointer: once appended, the child belongs to the tree and callers don't
// release it. Only a child that could not be appended is released here.
IPD_XmlElement* Child(IPD_XmlElement* parent, const char* tag)
{
    IPD_XmlElement* child = PDSDK_NewXmlElement(nullptr, tag);
    if (child && parent->AppendChild(child) != 0) {
        child->Release();
        return nullptr;
    }
    return child;
}

// "/tmp/clip/pic.png" gives "pic.png". The folder stays out of the XML because import gets it from
// its caller.
std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A plain file name: no folder part, nothing that climbs out of the folder.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxFileName || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\0' || c == '\\')
            return false;
    return true;
}

// The bytes of folder/name, without following links and only for a regular file within the
// size bound.
bool ReadFileInFolder(const char* folder, const std::string& name, std::vector<unsigned char>* out)
{
    if (!folder || !*folder || !IsPlainFileName(name))
        return false;
    // The file is opened relative to this descriptor, so the folder stays the same one even if its
    // path is renamed in between.
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    // O_NOFOLLOW makes a symbolic link fail. O_NONBLOCK keeps the open from waiting on a named
    // pipe without a writer, which the regular-file test below then refuses.
    const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    close(dir);
    if (fd < 0)
        return false;
    struct stat info {};
    // Taken from the open descriptor, not from the path, so the file tested is the file read. The
    // size bound holds before memory is reserved for it.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= kMaxImageFileBytes;
    if (ok) {
        out->resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        // read may return fewer bytes than asked for, so it is repeated from the point reached. An
        // error or an early end gives false, and the bytes in out must then not be used.
        while (ok && done < out->size()) {
            const ssize_t n = read(fd, out->data() + done, out->size() - done);
            if (n <= 0)
                ok = false;
            else
                done += static_cast<size_t>(n);
        }
    }
    close(fd);
    return ok;
}

// Leaves *out alone when the attribute is missing or holds no finite number, so the caller's
// preset serves as the default. Text after the number is ignored: "2pt" reads as 2.
bool ReadFloat(IPD_XmlElement* element, const char* name, float* out)
{
    if (!element->HasAttr(name))
        return false;
    char* end = nullptr;
    const char* text = element->GetAttrString(name);
    const float value = std::strtof(text, &end);
    if (end == text || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

// A missing attribute is a success that keeps the default colour, while a malformed one refuses
// the object.
bool ImportColour(IPD_XmlElement* state, const char* valuesName, const char* spaceName, Colour* out)
{
    if (!state->HasAttr(valuesName))
        return true;
    const std::string space = state->GetAttrString(spaceName);
    std::vector<float> values;
    if (!ParseNumbers(state->GetAttrString(valuesName), 4, &values))
        return false;
    const char* device = nullptr;
    size_t n = 0;
    if (space == "gray") {
        device = "DeviceGray";
        n = 1;
    } else if (space == "rgb") {
        device = "DeviceRGB";
        n = 3;
    } else if (space == "cmyk") {
        device = "DeviceCMYK";
        n = 4;
    }
    // The number of values must fit the space: "rgb" with "1 0" is refused, and so is an unknown
    // space name.
    if (!device || values.size() != n)
        return false;
    // Out-of-range components are pulled in, not refused: "1.2 0 -0.1" becomes 1 0 0.
    for (float& v : values)
        v = std::clamp(v, 0.0f, 1.0f);
    *out = Colour{NamedRes{device, {}}, values, NamedRes{}};
    return true;
}

// An ExtGState of constant opacities and a blend mode ("" for none), or a null reference.
PdfRef NewTransparencyState(fz_context* ctx, pdf_document* doc, float fillAlpha, float strokeAlpha, const char* blend)
{
    pdf_obj* dict = nullptr;
    pdf_obj* ref = nullptr;
    // Both pointers are set inside fz_try and used after it, so they need fz_var to survive an
    // error jump.
    fz_var(dict);
    fz_var(ref);
    fz_try(ctx)
    {
        dict = pdf_new_dict(ctx, doc, 4);
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(ExtGState));
        pdf_dict_put_real(ctx, dict, PDF_NAME(ca), fillAlpha);
        pdf_dict_put_real(ctx, dict, PDF_NAME(CA), strokeAlpha);
        if (*blend)
            pdf_dict_put_name(ctx, dict, PDF_NAME(BM), blend);
        ref = pdf_add_object(ctx, doc, dict);
    }
    fz_always(ctx)
    {
        // The document keeps its own reference to the dictionary once it is added, so this one is
        // dropped on success and on failure.
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx)
    {
        ref = nullptr;
    }
    // ref must still be alive when the PdfRef is built, so its drop comes second. After an error
    // both lines work on null, and the caller sees an empty reference.
    PdfRef state(doc, ref);
    pdf_drop_obj(ctx, ref);
    return state;
}

// Without a State element the object gets default parameters. Malformed colours and dash lists
// refuse the object, whereas single numbers that are missing or unreadable keep their defaults and
// those out of range are clamped. The object is touched only at the end.
bool ImportState(fz_context* ctx, pdf_document* doc, IPD_XmlElement* state, ObjectData* object)
{
    auto params = std::make_shared<GraphicsParams>();
    if (state) {
        if (!ImportColour(state, "fill", "fillSpace", &params->fill) ||
            !ImportColour(state, "stroke", "strokeSpace", &params->stroke))
            return false;
        float value = 0;
        if (ReadFloat(state, "lineWidth", &value))
            params->lineWidth = std::clamp(value, 0.0f, 1000.0f);
        if (ReadFloat(state, "lineCap", &value))
            params->lineCap = std::clamp(static_cast<int>(value), 0, 2);
        if (ReadFloat(state, "lineJoin", &value))
            params->lineJoin = std::clamp(static_cast<int>(value), 0, 2);
        // PDF miter limits start at 1, the ratio at which every join is cut to a bevel.
        if (ReadFloat(state, "miterLimit", &value))
            params->miterLimit = std::clamp(value, 1.0f, 1000.0f);
        if (state->HasAttr("dash")) {
            if (!ParseNumbers(state->GetAttrString("dash"), 64, &params->dash))
                return false;
            // PDF has no negative dash lengths, so they become 0.
            for (float& d : params->dash)
                d = std::clamp(d, 0.0f, kMaxCoordinate);
            // The phase is read only along with a dash list, just as export writes the two
            // together.
            if (ReadFloat(state, "dashPhase", &value))
                params->dashPhase = std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
        }
        // Full opacity is the preset, so an absent attribute means opaque.
        float fillAlpha = 1;
        float strokeAlpha = 1;
        ReadFloat(state, "fillAlpha", &fillAlpha);
        ReadFloat(state, "strokeAlpha", &strokeAlpha);
        fillAlpha = std::clamp(fillAlpha, 0.0f, 1.0f);
        strokeAlpha = std::clamp(strokeAlpha, 0.0f, 1.0f);
        std::string blend = state->GetAttrString("blend");
        static const char* const kBlends[] = {
            "Normal",    "Multiply",  "Screen",     "Overlay",   "Darken", "Lighten",    "ColorDodge", "ColorBurn",
            "HardLight", "SoftLight", "Difference", "Exclusion", "Hue",    "Saturation", "Color",      "Luminosity"};
        bool knownBlend = blend.empty();
        for (const char* name : kBlends)
            knownBlend = knownBlend || blend == name;
        // An unknown mode is dropped and the object is still imported, so only the standard names
        // listed above are written to the document.
        if (!knownBlend)
            blend.clear();
        // An opaque object with no blend mode, or with Normal, needs no ExtGState, so the document
        // gains no extra object. A fill opacity of 0.5 alone is enough to create one.
        if (fillAlpha < 1 || strokeAlpha < 1 || (!blend.empty() && blend != "Normal")) {
            PdfRef state = NewTransparencyState(ctx, doc, fillAlpha, strokeAlpha, blend.c_str());
            if (!state)
                return false;
            params->gs.push_back(ExtGState{NamedRes{"GS1", std::move(state)}, fz_identity, false});
        }
    }
    object->params = std::move(params);
    return true;
}

// Accepts only the PDF operators that stroke or fill a path. "n", which paints nothing, is
// refused, and the exact match keeps other text from standing in as an operator.
bool IsPaintOperator(const std::string& op)
{
    static const char* const kOps[] = {"S", "s", "f", "f*", "B", "B*", "b", "b*"};
    for (const char* known : kOps)
        if (op == known)
            return true;
    return false;
}

// The picture of an image object (a new reference), or null.
fz_image* PictureOf(fz_context* ctx, const ObjectData& object)
{
    // An inline image comes before the resource. Both ways give the caller a reference to drop.
    if (object.inlineImage.Get())
        return fz_keep_image(ctx, object.inlineImage.Get());
    if (!object.resource.ref)
        return nullptr;
    fz_image* image = nullptr;
    fz_var(image);
    fz_try(ctx)
    {
        image = pdf_load_image(ctx, object.resource.ref.Doc(), object.resource.ref.Obj());
    }
    fz_catch(ctx)
    {
        image = nullptr;
    }
    return image;
}

// The picture in bytes (an image file) as an image XObject of doc, or a null reference.
PdfRef AddPicture(fz_context* ctx, pdf_document* doc, const std::vector<unsigned char>& bytes)
{
    fz_image* image = LoadImageBuffer(ctx, bytes.data(), bytes.size());
    if (!image)
        return {};
    pdf_obj* ref = nullptr;
    fz_var(ref);
    fz_try(ctx)
    {
        ref = pdf_add_image(ctx, doc, image);
    }
    fz_always(ctx)
    {
        // The picture was needed only for adding it, so it is dropped whether or not that worked.
        fz_drop_image(ctx, image);
    }
    fz_catch(ctx)
    {
        ref = nullptr;
    }
    PdfRef added(doc, ref);
    pdf_drop_obj(ctx, ref);
    return added;
}

}  // namespace

// The tree stays with root until release() hands it to the caller, so each early return frees what
// was built. The picture is written late, after the parts that can fail without it.
IPD_XmlElement* ExportObjectXml(const ObjectData& object, const char* imagePath)
{
    if (object.kind != ObjectKind::Image && object.kind != ObjectKind::Path)
        return nullptr;
    fz_context* ctx = ThreadContext();
    if (!ctx)
        return nullptr;
    EngineRef<IPD_XmlElement> root(PDSDK_NewXmlElement(nullptr, kRoot));
    if (!root)
        return nullptr;
    // Import accepts only this number, so a change of format has to raise it on both sides.
    root->SetAttrInt("version", 1);
    root->SetAttrString("kind", object.kind == ObjectKind::Image ? "image" : "path");

    IPD_XmlElement* placement = Child(root.get(), "Placement");
    if (!placement)
        return nullptr;
    // Import requires all six entries; none of them has a default.
    placement->SetAttrFloat("a", object.ctm.a);
    placement->SetAttrFloat("b", object.ctm.b);
    placement->SetAttrFloat("c", object.ctm.c);
    placement->SetAttrFloat("d", object.ctm.d);
    placement->SetAttrFloat("e", object.ctm.e);
    placement->SetAttrFloat("f", object.ctm.f);

    IPD_XmlElement* state = Child(root.get(), "State");
    if (!state)
        return nullptr;
    const GraphicsParams& params = *object.params;
    std::string space;
    std::vector<float> values;
    // space and values are reused for the stroke below; ExportColour assigns both on each call, so
    // nothing of the fill is left over.
    ExportColour(params.fill, &space, &values);
    state->SetAttrString("fillSpace", space.c_str());
    state->SetAttrString("fill", NumbersText(values).c_str());
    ExportColour(params.stroke, &space, &values);
    state->SetAttrString("strokeSpace", space.c_str());
    state->SetAttrString("stroke", NumbersText(values).c_str());
    state->SetAttrFloat("lineWidth", params.lineWidth);
    state->SetAttrInt("lineCap", params.lineCap);
    state->SetAttrInt("lineJoin", params.lineJoin);
    state->SetAttrFloat("miterLimit", params.miterLimit);
    // No dash attribute means a solid line, and a phase would mean nothing without dashes.
    if (!params.dash.empty()) {
        state->SetAttrString("dash", NumbersText(params.dash).c_str());
        state->SetAttrFloat("dashPhase", params.dashPhase);
    }
    float fillAlpha = 1;
    float strokeAlpha = 1;
    std::string blend;
    // The object's list of ExtGStates shrinks to two opacities and a mode, from which import
    // builds a single new state.
    Transparency(params, &fillAlpha, &strokeAlpha, &blend);
    state->SetAttrFloat("fillAlpha", fillAlpha);
    state->SetAttrFloat("strokeAlpha", strokeAlpha);
    if (!blend.empty())
        state->SetAttrString("blend", blend.c_str());

    for (const auto& clip : *object.clips) {
        // Clipping shared with other objects belongs to the page, not to the copy.
        if ((clip->sharers > 1 && !clip->crop) || !clip->text.empty())
            continue;
        // A crop is written even when it has several sharers, because it belongs to the image.
        // Text clips were skipped above, since this element holds only a path.
        IPD_XmlElement* element = Child(root.get(), "Clip");
        if (!element)
            return nullptr;
        element->SetAttrString("path", PathText(clip->path).c_str());
        element->SetAttrInt("evenOdd", clip->evenOdd ? 1 : 0);
    }

    if (object.kind == ObjectKind::Path) {
        IPD_XmlElement* path = Child(root.get(), "Path");
        if (!path)
            return nullptr;
        path->SetAttrString("path", PathText(object.path).c_str());
        path->SetAttrString("paint", object.paintOp.c_str());
        return root.release();
    }

    if (!imagePath || !*imagePath)
        return nullptr;
    fz_image* image = PictureOf(ctx, object);
    if (!image)
        return nullptr;
    // The fill colour goes along for pictures that are painted with it, such as image masks. Black
    // stands in for fills other than plain grey or RGB.
    float colour[3] = {0, 0, 0};
    if (params.fill.values.size() == 3 && params.fill.space.name == "DeviceRGB")
        for (int i = 0; i < 3; ++i)
            colour[i] = params.fill.values[i];
    else if (params.fill.values.size() == 1 && params.fill.space.name == "DeviceGray")
        colour[0] = colour[1] = colour[2] = params.fill.values[0];
    const bool saved = SaveImageForTransfer(ctx, image, colour, imagePath);
    // Dropped before the result is tested, so both outcomes free the picture.
    fz_drop_image(ctx, image);
    if (!saved)
        return nullptr;
    IPD_XmlElement* picture = Child(root.get(), "Image");
    if (!picture)
        return nullptr;
    picture->SetAttrString("file", FileNameOf(imagePath).c_str());
    return root.release();
}

}  // namespace orvend::engine::content

using namespace orvend::engine;
using namespace orvend::engine::content;

// Builds the object for the page's document but doesn't put it on the page; the caller gets it as
// an object of its own. The page also supplies the page box for the bounds.
IPD_PageObject* PDSDK_NewPageObjectFromXML(IPD_XmlElement* xml, IPD_Page* page, float x, float y,
                                           const char* imageFolder)
{
    fz_context* ctx = ThreadContext();
    PageImpl* impl = PageImpl::From(page);
    // A coordinate that isn't finite would spread through the translation into the CTM and the
    // clips.
    if (!ctx || !xml || !impl || !impl->PdfPage() || !std::isfinite(x) || !std::isfinite(y))
        return nullptr;
    if (std::string(xml->GetTag()) != kRoot || xml->GetAttrInt("version") != 1)
        return nullptr;
    pdf_document* doc = impl->PdfPage()->doc;
    const std::string kind = xml->GetAttrString("kind");
    if (kind != "image" && kind != "path")
        return nullptr;
    // Exceptions, such as a failed allocation, must not leave this function, so they turn into
    // null.
    try {
        ObjectData data;
        data.kind = kind == "image" ? ObjectKind::Image : ObjectKind::Path;
        data.clips = NoClips();
        data.marks = NoMarks();
        data.params = DefaultParams();

        IPD_XmlElement* placement = xml->FindChild("Placement");
        float m[6] = {1, 0, 0, 1, 0, 0};
        static const char* const kNames[] = {"a", "b", "c", "d", "e", "f"};
        // Stops at the first entry that is missing, not finite or too large; the identity preset
        // never fills a gap.
        for (int i = 0; placement && i < 6; ++i)
            if (!ReadFloat(placement, kNames[i], &m[i]) || std::fabs(m[i]) > kMaxCoordinate)
                return nullptr;
        if (!placement)
            return nullptr;
        data.ctm = {m[0], m[1], m[2], m[3], m[4], m[5]};

        if (!ImportState(ctx, doc, xml->FindChild("State"), &data))
            return nullptr;

        auto clips = std::make_shared<ClipList>();
        for (int i = 0; i < xml->CountChildren(); ++i) {
            IPD_XmlElement* child = xml->GetChild(i);
            if (std::string(child->GetTag()) != "Clip")
                continue;
            if (static_cast<int>(clips->size()) >= kMaxClips)
                return nullptr;
            auto clip = std::make_shared<ClipEntry>();
            if (!ParsePathText(child->GetAttrString("path"), &clip->path))
                return nullptr;
            clip->evenOdd = child->GetAttrInt("evenOdd") != 0;
            // One sharer marks the clip as the object's own. TransformObject then moves it with
            // the object, and a later export writes it again.
            clip->sharers = 1;
            clips->push_back(std::move(clip));
        }
        data.clips = std::move(clips);

        if (data.kind == ObjectKind::Path) {
            IPD_XmlElement* path = xml->FindChild("Path");
            // An empty path parses without error, so it is refused here: it would paint nothing
            // and have no bounds to place.
            if (!path || !ParsePathText(path->GetAttrString("path"), &data.path) || data.path.Empty())
                return nullptr;
            data.paintOp = path->GetAttrString("paint");
            if (!IsPaintOperator(data.paintOp))
                return nullptr;
        } else {
            IPD_XmlElement* picture = xml->FindChild("Image");
            std::vector<unsigned char> bytes;
            // The XML supplies a bare name and the caller the folder, so the picture comes from
            // that folder alone.
            if (!picture || !ReadFileInFolder(imageFolder, picture->GetAttrString("file"), &bytes))
                return nullptr;
            PdfRef added = AddPicture(ctx, doc, bytes);
            if (!added)
                return nullptr;
            data.resource = NamedRes{"Im1", std::move(added)};
        }

        // The upper-left corner of the bounds goes to (x, y).
        const fz_rect box = ObjectBounds(data, impl->Objects().PageBox());
        // y grows upward, so the upper-left corner is (x0, y1). Bounds of 100..200 by 300..400
        // with x 50 and y 700 move by (-50, 300) to 50..150 by 600..700. An object with empty
        // bounds keeps its copied placement.
        if (!fz_is_empty_rect(box))
            TransformObject(data, fz_translate(x - box.x0, y - box.y1));
        return new PageObjectImpl(std::move(data));
    } catch (...) {
        return nullptr;
    }
}
