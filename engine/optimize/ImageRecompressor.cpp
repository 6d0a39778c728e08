#include "engine/optimize/ImageRecompressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/content/MuCall.h"
#include "engine/optimize/ImageEncoding.h"

namespace orvend::engine::optimize {
namespace {

using content::MuCall;

// Pictures smaller than this are left alone: there is little to gain and icons stay crisp.
constexpr int64_t kMinPixels = 32 * 1024;
// Pictures larger than this are left alone rather than decoded whole into memory.
constexpr int64_t kMaxImagePixels = 120LL * 1000 * 1000;
// A scale this close to 1 is not worth the blur of resampling.
constexpr float kWorthScaling = 0.95f;
// Re-encoding without scaling must save at least this share to replace the stored picture.
constexpr double kWorthReencoding = 0.9;

// The images the pass may re-encode: 8- or 16-bit samples that decode to grey or RGB without a
// decode array or colour key, so that new samples in the same colour space draw the same.
int IsCandidate(fz_context* ctx, pdf_obj* obj)
{
    if (!pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)), PDF_NAME(Image)))
        return 0;
    if (pdf_dict_get_bool(ctx, obj, PDF_NAME(ImageMask)) || pdf_is_array(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Mask))))
        return 0;
    if (pdf_dict_get(ctx, obj, PDF_NAME(Decode)) || pdf_dict_get_int(ctx, obj, PDF_NAME(SMaskInData)) > 0)
        return 0;
    pdf_obj* filter = pdf_dict_get(ctx, obj, PDF_NAME(Filter));
    const int jpx = pdf_name_eq(ctx, filter, PDF_NAME(JPXDecode));
    return jpx || pdf_dict_get_int(ctx, obj, PDF_NAME(BitsPerComponent)) >= 8;
}

struct Decoded {
    fz_pixmap* pixmap = nullptr;
    int storedLength = 0;
    int jpeg = 0;
    int hasColourSpace = 0;
};

// Decodes image object number into a grey or RGB pixmap without alpha; the pixmap stays null for
// images the pass leaves alone or cannot decode. Plain C flow: MuPDF may jump out of any call.
void Decode(fz_context* ctx, pdf_document* doc, int number, Decoded* out)
{
    pdf_obj* obj = nullptr;
    fz_image* image = nullptr;
    fz_var(obj);
    fz_var(image);
    fz_try(ctx)
    {
        obj = pdf_new_indirect(ctx, doc, number, 0);  // streams are found through their number
        if (IsCandidate(ctx, obj)) {
            image = pdf_load_image(ctx, doc, obj);
            const int64_t pixels = static_cast<int64_t>(image->w) * image->h;
            fz_colorspace* cs = image->colorspace;
            const int simple = cs && !fz_colorspace_is_indexed(ctx, cs) &&
                               (fz_colorspace_is_gray(ctx, cs) || fz_colorspace_is_rgb(ctx, cs));
            if (simple && pixels >= kMinPixels && pixels <= kMaxImagePixels) {
                out->storedLength = pdf_dict_get_int(ctx, obj, PDF_NAME(Length));
                pdf_obj* filter = pdf_dict_get(ctx, obj, PDF_NAME(Filter));
                out->jpeg = pdf_name_eq(ctx, filter, PDF_NAME(DCTDecode)) ||
                            (pdf_is_array(ctx, filter) &&
                             pdf_name_eq(ctx, pdf_array_get(ctx, filter, pdf_array_len(ctx, filter) - 1), PDF_NAME(DCTDecode)));
                out->hasColourSpace = pdf_dict_get(ctx, obj, PDF_NAME(ColorSpace)) != nullptr;
                out->pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
            }
        }
    }
    fz_always(ctx)
    {
        fz_drop_image(ctx, image);
        pdf_drop_obj(ctx, obj);
    }
    fz_catch(ctx)
    {
        out->pixmap = nullptr;
    }
}

// Replaces the stream of image object number with data. Plain C flow.
void Store(fz_context* ctx, pdf_document* doc, int number, const Samples& samples, const std::vector<uint8_t>& data,
           int jpeg, int setColourSpace)
{
    pdf_obj* obj = nullptr;
    fz_buffer* buffer = nullptr;
    fz_var(obj);
    fz_var(buffer);
    fz_try(ctx)
    {
        obj = pdf_new_indirect(ctx, doc, number, 0);
        buffer = fz_new_buffer_from_copied_data(ctx, data.data(), data.size());
        pdf_update_stream(ctx, doc, obj, buffer, 1);
        pdf_dict_put_int(ctx, obj, PDF_NAME(Width), samples.width);
        pdf_dict_put_int(ctx, obj, PDF_NAME(Height), samples.height);
        pdf_dict_put_int(ctx, obj, PDF_NAME(BitsPerComponent), 8);
        pdf_dict_put(ctx, obj, PDF_NAME(Filter), jpeg ? PDF_NAME(DCTDecode) : PDF_NAME(FlateDecode));
        pdf_dict_del(ctx, obj, PDF_NAME(DecodeParms));
        if (setColourSpace)
            pdf_dict_put(ctx, obj, PDF_NAME(ColorSpace), samples.components == 1 ? PDF_NAME(DeviceGray) : PDF_NAME(DeviceRGB));
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, buffer);
        pdf_drop_obj(ctx, obj);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// A side scaled, rounded to an even number of pixels. Readers draw a JPEG far smaller than it is
// by decoding it at a half, a quarter or an eighth of its size (MuPDF does), and a side of an odd
// number of pixels then comes out half a pixel longer, stretching the picture: a 200-dpi scan
// made 1241 pixels wide had 0.9 % of its pixels far off when drawn at 50 dpi, 1240 or 1242 wide
// 0.01 %.
int ScaledSide(int side, float scale)
{
    const float exact = static_cast<float>(side) * scale;
    const int even = 2 * static_cast<int>(std::lround(exact / 2));
    return std::clamp(even, 1, side);
}

Samples CopySamples(fz_pixmap* pixmap)
{
    Samples samples;
    samples.width = pixmap->w;
    samples.height = pixmap->h;
    samples.components = pixmap->n;
    const size_t rowBytes = static_cast<size_t>(pixmap->w) * pixmap->n;
    samples.data.resize(rowBytes * pixmap->h);
    for (int y = 0; y < pixmap->h; ++y)
        std::memcpy(samples.data.data() + rowBytes * y, pixmap->samples + static_cast<size_t>(pixmap->stride) * y, rowBytes);
    return samples;
}

}  // namespace

ImageRecompressor::ImageRecompressor(fz_context* ctx, pdf_document* doc, ImageTarget target)
    : m_ctx(ctx), m_doc(doc), m_target(target)
{
}

bool ImageRecompressor::Run(const Step& step)
{
    CollectPages();
    int done = 0;
    const int total = static_cast<int>(m_images.size());
    for (const auto& [number, inches] : m_images) {
        if (!step(done++, total))
            return false;
        if (Recompress(number, inches))
            ++m_replaced;
    }
    return step(total, total);
}

void ImageRecompressor::CollectPages()
{
    int count = 0;
    MuCall(m_ctx, [&] { count = pdf_count_pages(m_ctx, m_doc); });
    for (int i = 0; i < count; ++i) {
        pdf_obj* resources = nullptr;
        float inches = 0;
        MuCall(m_ctx, [&] {
            pdf_obj* page = pdf_lookup_page_obj(m_ctx, m_doc, i);
            const fz_rect box = pdf_to_rect(m_ctx, pdf_dict_get_inheritable(m_ctx, page, PDF_NAME(MediaBox)));
            const float unit = pdf_dict_get_real(m_ctx, page, PDF_NAME(UserUnit));
            inches = std::max(box.x1 - box.x0, box.y1 - box.y0) / 72.0f * (unit > 0 ? unit : 1.0f);
            resources = pdf_dict_get_inheritable(m_ctx, page, PDF_NAME(Resources));
        });
        CollectResources(resources, inches);
    }
}

void ImageRecompressor::CollectResources(pdf_obj* pageResources, float pageInches)
{
    // Forms may draw forms: an explicit stack, and each form visited once, so neither deep
    // nesting nor a form that draws itself can run away.
    std::vector<pdf_obj*> pending{pageResources};
    std::vector<std::pair<int, bool>> found;  // object number, is a form
    std::vector<pdf_obj*> formResources;
    while (!pending.empty()) {
        pdf_obj* resources = pending.back();
        pending.pop_back();
        found.clear();
        found.reserve(64);
        MuCall(m_ctx, [&] {
            pdf_obj* xobjects = pdf_dict_get(m_ctx, resources, PDF_NAME(XObject));
            const int n = pdf_dict_len(m_ctx, xobjects);
            for (int i = 0; i < n; ++i) {
                pdf_obj* x = pdf_dict_get_val(m_ctx, xobjects, i);
                if (!pdf_is_indirect(m_ctx, x))
                    continue;
                pdf_obj* subtype = pdf_dict_get(m_ctx, x, PDF_NAME(Subtype));
                if (pdf_name_eq(m_ctx, subtype, PDF_NAME(Image)))
                    found.emplace_back(pdf_to_num(m_ctx, x), false);
                else if (pdf_name_eq(m_ctx, subtype, PDF_NAME(Form)))
                    found.emplace_back(pdf_to_num(m_ctx, x), true);
            }
        });
        for (const auto& [number, form] : found) {
            if (!form) {
                float& inches = m_images[number];
                inches = std::max(inches, pageInches);
            } else if (m_visitedForms.insert(number).second) {
                pdf_obj* formRes = nullptr;
                MuCall(m_ctx, [&] {
                    pdf_obj* formObj = pdf_load_object(m_ctx, m_doc, number);
                    formRes = pdf_dict_get(m_ctx, formObj, PDF_NAME(Resources));
                    pdf_drop_obj(m_ctx, formObj);  // the document still holds it
                });
                if (formRes)
                    pending.push_back(formRes);
            }
        }
    }
}

bool ImageRecompressor::Recompress(int number, float pageInches)
{
    Decoded decoded;
    Decode(m_ctx, m_doc, number, &decoded);
    if (!decoded.pixmap)
        return false;
    const bool plain = decoded.pixmap->alpha == 0 && (decoded.pixmap->n == 1 || decoded.pixmap->n == 3);
    Samples samples;
    if (plain)
        samples = CopySamples(decoded.pixmap);
    fz_drop_pixmap(m_ctx, decoded.pixmap);
    if (!plain)
        return false;

    const int longest = std::max(samples.width, samples.height);
    const float wanted = pageInches > 0 ? pageInches * static_cast<float>(m_target.dpi) : static_cast<float>(longest);
    const float scale = std::min(1.0f, wanted / static_cast<float>(longest));
    const bool scaling = scale < kWorthScaling;
    if (!scaling && decoded.jpeg)
        return false;  // already JPEG at the right size: re-encoding only loses quality
    if (scaling) {
        samples = ScaleDown(samples, ScaledSide(samples.width, scale), ScaledSide(samples.height, scale));
    }
    const bool flate = HasFewColours(samples);
    const std::vector<uint8_t> data = flate ? EncodeFlate(samples) : EncodeJpeg(samples, m_target.quality);
    const double limit = decoded.storedLength * (scaling ? 1.0 : kWorthReencoding);
    if (data.empty() || static_cast<double>(data.size()) >= limit)
        return false;
    MuCall(m_ctx, [&] { Store(m_ctx, m_doc, number, samples, data, !flate, !decoded.hasColourSpace); });
    return true;
}

}  // namespace orvend::engine::optimize
