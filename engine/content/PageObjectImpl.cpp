/*
 * Implements a page object on top of its ObjectData, either standing alone or belonging to a
 * page's list. Geometry calls all reduce to one matrix that goes through ApplyMatrix, and edits of
 * the drawing are handed to Modify as a lambda. Bounds and export first call Ensure on the list.
 * The picture queries each load the image, read what they need and drop it again.
 */
#include "engine/content/PageObjectImpl.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineContext.h"
#include "engine/MatrixImpl.h"
#include "engine/content/GlyphLayout.h"
#include "engine/content/ImageFiles.h"
#include "engine/content/ObjectGeometry.h"
#include "engine/content/ObjectXml.h"
#include "engine/content/PageObjectList.h"

namespace orvend::engine::content {
namespace {

FloatRect ToObjectRect(const fz_rect& r)
{
    return FloatRect{r.x0, r.y0, r.x1, r.y1};
}

// The fill colour of an image mask as RGB, for pictures written out (black when the fill is a
// pattern or another colour space).
void MaskColour(const ObjectData& data, float rgb[3])
{
    // Black is set first, so each fill not handled below leaves a defined colour.
    rgb[0] = rgb[1] = rgb[2] = 0;
    const Colour& fill = data.params->fill;
    if (!fill.pattern.name.empty() || fill.space.ref)
        return;
    const auto& v = fill.values;
    if (fill.space.name == "DeviceGray" && v.size() == 1) {
        rgb[0] = rgb[1] = rgb[2] = v[0];
    } else if (fill.space.name == "DeviceRGB" && v.size() == 3) {
        rgb[0] = v[0];
        rgb[1] = v[1];
        rgb[2] = v[2];
    } else if (fill.space.name == "DeviceCMYK" && v.size() == 4) {
        // Each ink and black darken the channel together: CMYK 1 0 0 0.5 gives RGB 0 0.5 0.5.
        for (int i = 0; i < 3; ++i)
            rgb[i] = (1 - v[i]) * (1 - v[3]);
    }
}

}  // namespace

PageObjectImpl::PageObjectImpl(ObjectData data, int id) : m_data(std::move(data)), m_id(id)
{
}

// An object without a list can always change. One in a list needs the list to load, but the page
// has to be editable only if the object is on it.
bool PageObjectImpl::CanChange()
{
    if (!m_list)
        return true;
    if (!m_list->Ensure())
        return false;
    return !m_onPage || m_list->Status() == PD_CONTENT_EDITABLE;
}

// Only an object on the page has anything to write; otherwise this succeeds without touching the
// list.
bool PageObjectImpl::Commit()
{
    return !m_list || !m_onPage || m_list->Commit();
}

fz_rect PageObjectImpl::Bounds()
{
    if (m_list)
        m_list->Ensure();
    // Without a list there is no page to ask, so US Letter in points stands in. It matters only
    // for objects with no bounds of their own.
    const fz_rect pageBox = m_list ? m_list->PageBox() : fz_rect{0, 0, 612, 792};
    return ObjectBounds(m_data, pageBox);
}

// A listed object is left alone here because the list still refers to it. A standalone one is
// deleted, and its pointer is dead afterwards.
void PageObjectImpl::Release()
{
    if (!m_list)
        delete this;
}

int PageObjectImpl::GetType()
{
    return static_cast<int>(m_data.kind);
}

int PageObjectImpl::IsText()
{
    return m_data.kind == ObjectKind::Text ? 1 : 0;
}

IPD_ImageObject* PageObjectImpl::IsImage()
{
    return m_data.kind == ObjectKind::Image ? this : nullptr;
}

int PageObjectImpl::IsPath()
{
    return m_data.kind == ObjectKind::Path ? 1 : 0;
}

int PageObjectImpl::GetId()
{
    return m_id;
}

int PageObjectImpl::SetId(int id)
{
    // 0 skips the test, so several objects may carry it. Passing this lets the list tell the
    // object itself from another holder of the id.
    if (id != 0 && m_list && m_list->IdTaken(id, this))
        return PD_ERROR;
    m_id = id;
    return PD_OK;
}

int PageObjectImpl::GetBounds(FloatRect* out)
{
    if (!out)
        return PD_ERROR;
    const fz_rect box = Bounds();
    *out = fz_is_empty_rect(box) ? FloatRect{} : ToObjectRect(box);
    return PD_OK;
}

// Translate, Rotate and SetRect end here too, so this one test keeps infinities and NaN out of the
// CTM and clips for all of them.
int PageObjectImpl::ApplyMatrix(const fz_matrix& m)
{
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
        !std::isfinite(m.e) || !std::isfinite(m.f))
        return PD_ERROR;
    return Modify([&](ObjectData& data) {
        TransformObject(data, m);
        return true;
    });
}

int PageObjectImpl::Transform(const IPD_Matrix* matrix)
{
    if (!matrix)
        return PD_ERROR;
    return ApplyMatrix(ToFzMatrix(matrix));
}

int PageObjectImpl::Translate(float dx, float dy)
{
    return ApplyMatrix(fz_translate(dx, dy));
}

int PageObjectImpl::Rotate(float degrees)
{
    const fz_rect box = Bounds();
    if (fz_is_empty_rect(box))
        return PD_ERROR;
    const float cx = (box.x0 + box.x1) / 2;
    const float cy = (box.y0 + box.y1) / 2;
    // fz_concat applies its left matrix first: the centre goes to the origin, the turn happens
    // there, and the centre goes back. For bounds 0..100 by 0..50 the point (50, 25) stays fixed.
    fz_matrix m = fz_translate(-cx, -cy);
    m = fz_concat(m, fz_rotate(degrees));
    m = fz_concat(m, fz_translate(cx, cy));
    return ApplyMatrix(m);
}

// The copy has the same id but joins no list, so the caller has to release it.
IPD_PageObject* PageObjectImpl::Clone()
{
    try {
        return new PageObjectImpl(m_data, m_id);
    } catch (...) {
        return nullptr;
    }
}

int PageObjectImpl::CopyFrom(IPD_PageObject* other)
{
    if (!other)
        return PD_ERROR;
    PageObjectImpl* source = From(other);
    if (source == this)
        return PD_OK;
    // Copied before Modify starts, so the lambda doesn't depend on the source any more. This
    // object keeps its own id and list.
    const ObjectData copy = source->m_data;
    return Modify([&](ObjectData& data) {
        data = copy;
        return true;
    });
}

IPD_XmlElement* PageObjectImpl::ExportXml(const char* imagePath)
{
    if (m_list)
        m_list->Ensure();
    return ExportObjectXml(m_data, imagePath);
}

// Gives the caller a reference to drop, or null when the object is no image or the picture can't
// be loaded.
fz_image* PageObjectImpl::LoadPicture() const
{
    fz_context* ctx = ThreadContext();
    if (!ctx || m_data.kind != ObjectKind::Image)
        return nullptr;
    if (m_data.inlineImage.Get())
        return fz_keep_image(ctx, m_data.inlineImage.Get());
    const PdfRef& ref = m_data.resource.ref;
    if (!ref)
        return nullptr;
    fz_image* image = nullptr;
    fz_try(ctx)
    {
        image = pdf_load_image(ctx, ref.Doc(), ref.Obj());
    }
    fz_catch(ctx)
    {
        image = nullptr;
    }
    return image;
}

int PageObjectImpl::SaveToFile(const char* path)
{
    fz_context* ctx = ThreadContext();
    if (!ctx || !path)
        return PD_ERROR;
    fz_image* image = LoadPicture();
    if (!image)
        return PD_ERROR;
    float colour[3];
    MaskColour(m_data, colour);
    const bool ok = SaveImageFile(ctx, image, colour, path);
    fz_drop_image(ctx, image);
    return ok ? PD_OK : PD_ERROR;
}

int PageObjectImpl::SetRect(float left, float bottom, float right, float top)
{
    if (m_data.kind != ObjectKind::Image)
        return PD_ERROR;
    const fz_rect from = Bounds();
    // Width and height are divisors below, so flat bounds can't be scaled.
    if (fz_is_empty_rect(from) || from.x1 - from.x0 <= 0 || from.y1 - from.y0 <= 0)
        return PD_ERROR;
    // Maps the current bounds onto the new rectangle; the rectangle's orientation (a left side
    // right of its right side mirrors) is taken as given.
    const float sx = (right - left) / (from.x1 - from.x0);
    const float sy = (top - bottom) / (from.y1 - from.y0);
    // Moves the lower-left corner to the origin, scales, then moves it to the target. With bounds
    // 100..200 and a new range 0..50, x = 150 goes to 50, then to 25.
    fz_matrix m = fz_translate(-from.x0, -from.y0);
    m = fz_concat(m, fz_scale(sx, sy));
    m = fz_concat(m, fz_translate(left, bottom));
    return ApplyMatrix(m);
}

int PageObjectImpl::SetClipRect(float left, float bottom, float right, float top)
{
    if (m_data.kind != ObjectKind::Image)
        return PD_ERROR;
    // Corners are accepted in any order, unlike in SetRect, where swapped sides mirror the image.
    fz_rect crop = {std::min(left, right), std::min(bottom, top), std::max(left, right), std::max(bottom, top)};
    // The negated comparisons also catch NaN, for which x1 > x0 is false; the finite tests catch
    // infinities.
    if (!(crop.x1 > crop.x0) || !(crop.y1 > crop.y0) || !std::isfinite(crop.x0) || !std::isfinite(crop.x1) ||
        !std::isfinite(crop.y0) || !std::isfinite(crop.y1))
        return PD_ERROR;
    return Modify([&](ObjectData& data) {
        // A new list is built because other objects may hold the old one. Earlier crops are left
        // out instead of intersected, so a crop can be widened again, while the other clips still
        // apply.
        auto clips = std::make_shared<ClipList>();
        for (const auto& clip : *data.clips)
            if (!clip->crop)
                clips->push_back(clip);
        clips->push_back(CropClip(crop));
        data.clips = std::move(clips);
        return true;
    });
}

// The size in samples of the stored picture, not its size on the page; 0 when there is no picture.
int PageObjectImpl::GetPixelWidth()
{
    fz_image* image = LoadPicture();
    if (!image)
        return 0;
    const int width = image->w;
    fz_drop_image(ThreadContext(), image);
    return width;
}

int PageObjectImpl::GetPixelHeight()
{
    fz_image* image = LoadPicture();
    if (!image)
        return 0;
    const int height = image->h;
    fz_drop_image(ThreadContext(), image);
    return height;
}

int PageObjectImpl::IsPlainJpeg()
{
    fz_image* image = LoadPicture();
    if (!image)
        return 0;
    const bool plain = IsPlainJpegImage(ThreadContext(), image);
    fz_drop_image(ThreadContext(), image);
    return plain ? 1 : 0;
}

int PageObjectImpl::CountGlyphCodes()
{
    if (m_data.kind != ObjectKind::Text)
        return 0;
    return CountCodes(m_data.text, m_data.show);
}

int PageObjectImpl::RemoveGlyphCodes(int first, int count)
{
    if (m_data.kind != ObjectKind::Text)
        return PD_ERROR;
    // Passes on the result of RemoveCodes, where the other edits return true, so Modify can tell a
    // refusal from a change.
    return Modify([&](ObjectData& data) { return RemoveCodes(data.text, data.show, first, count); });
}

}  // namespace orvend::engine::content
