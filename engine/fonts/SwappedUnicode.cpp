/*
 * Corrects text whose character values carry a printable ASCII code in their high byte, and hooks
 * that correction into a structured-text device. ReadUnswapped replaces the device's five text
 * handlers; each replacement gets a corrected copy from UnswappedText, or the text as given when
 * there is none, and passes it to the handler the device had before. Those earlier handlers sit in
 * one static table shared by all devices and filled on the first call, so that call must see a
 * device not yet hooked.
 */
#include "engine/fonts/SwappedUnicode.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace orvend::engine {
namespace {

// The character with its two bytes swapped, when that is a printable ASCII character written
// as U+xx00; else 0.
int Swapped(int ucs)
{
    // U+4200 gives 0x42, 'B'. The real CJK character U+4E00 gives 0x4E, 'N', and passes this test
    // too; only ReadSwapped's look into the font tells the two apart.
    const int swapped = ucs >> 8;
    return ucs > 0xFF && ucs <= 0xFFFF && (ucs & 0xFF) == 0 && swapped >= 0x20 && swapped < 0x7F ? swapped : 0;
}

// Whether the font's own Unicode table draws the glyph for the swapped character, not for the
// one written. Only a table the font chose as Unicode is asked: choosing another would change
// how MuPDF finds the glyphs of a simple font.
bool ReadSwapped(fz_context* ctx, fz_font* font, int gid, int ucs)
{
    const int swapped = Swapped(ucs);
    if (!swapped || gid <= 0)
        return false;
    // Type 3 fonts have no FreeType face, so their text stays as written.
    auto* face = static_cast<FT_Face>(fz_font_ft_face(ctx, font));
    if (!face)
        return false;
    // FreeType faces are shared between MuPDF contexts, so the face is touched only under this
    // lock. Nothing before the unlock may throw a MuPDF error, or the lock would stay held.
    fz_lock(ctx, FZ_LOCK_FREETYPE);
    const bool unicode = face->charmap && face->charmap->encoding == FT_ENCODING_UNICODE;
    // Glyph 36 written as U+4200 is read as 'B' if the table gives 36 for 'B' and another glyph,
    // or none, for U+4200.
    const bool read = unicode && FT_Get_Char_Index(face, static_cast<FT_ULong>(swapped)) == static_cast<FT_UInt>(gid) &&
        FT_Get_Char_Index(face, static_cast<FT_ULong>(ucs)) != static_cast<FT_UInt>(gid);
    fz_unlock(ctx, FZ_LOCK_FREETYPE);
    return read;
}

bool AnySwapped(fz_context* ctx, const fz_text* text)
{
    // Stops at the first hit, so that a copy is made only when something in it will differ.
    for (const fz_text_span* span = text->head; span; span = span->next)
        for (int i = 0; i < span->len; ++i)
            if (ReadSwapped(ctx, span->font, span->items[i].gid, span->items[i].ucs))
                return true;
    return false;
}

}  // namespace

fz_text* UnswappedText(fz_context* ctx, const fz_text* text)
{
    if (!text || !AnySwapped(ctx, text))
        return nullptr;
    // Created before fz_try and not reassigned inside it, so the catch block can rely on its value
    // without fz_var.
    fz_text* copy = fz_new_text(ctx);
    fz_try(ctx)
    {
        for (const fz_text_span* span = text->head; span; span = span->next) {
            fz_matrix trm = span->trm;
            for (int i = 0; i < span->len; ++i) {
                const fz_text_item& item = span->items[i];
                // The glyphs of a span share scale and slant; the position comes from each item.
                trm.e = item.x;
                trm.f = item.y;
                // Only the character value changes. The glyph id and matrix are passed on as they
                // were, so the copy draws the same shapes in the same places.
                const int ucs = ReadSwapped(ctx, span->font, item.gid, item.ucs) ? Swapped(item.ucs) : item.ucs;
                fz_show_glyph(ctx, copy, span->font, trm, item.gid, ucs, span->wmode, span->bidi_level,
                              static_cast<fz_bidi_direction>(span->markup_dir),
                              static_cast<fz_text_language>(span->language));
            }
        }
    }
    fz_catch(ctx)
    {
        fz_drop_text(ctx, copy);
        fz_rethrow(ctx);
    }
    return copy;
}

namespace {

// The text a handler is given, or its copy read right, held while it is read (the device keeps
// its own reference where it needs one).
class UnswappedReading {
public:
    UnswappedReading(fz_context* ctx, const fz_text* text) : m_ctx(ctx), m_text(text)
    {
        // A failed copy must not cost the page its text: the error ends here and Get falls back to
        // the text as given.
        fz_try(ctx)
        {
            m_copy = UnswappedText(ctx, text);
        }
        fz_catch(ctx)
        {
            m_copy = nullptr;  // read as written
        }
    }
    // Dropping null does nothing, which covers text that needed no copy.
    ~UnswappedReading() { fz_drop_text(m_ctx, m_copy); }
    UnswappedReading(const UnswappedReading&) = delete;
    UnswappedReading& operator=(const UnswappedReading&) = delete;
    const fz_text* Get() const { return m_copy ? m_copy : m_text; }

private:
    fz_context* m_ctx;
    const fz_text* m_text;
    fz_text* m_copy = nullptr;
};

// The structured-text device's own handlers: the same for every such device.
struct TextHandlers {
    decltype(fz_device::fill_text) fill;
    decltype(fz_device::stroke_text) stroke;
    decltype(fz_device::clip_text) clip;
    decltype(fz_device::clip_stroke_text) clipStroke;
    decltype(fz_device::ignore_text) ignore;
};

const TextHandlers& Original(const fz_device* stextDevice)
{
    // Filled once, from the device of the first call; on later calls the argument is ignored. The
    // replacements therefore get the earlier handlers here although their own device now points at
    // the replacements.
    static const TextHandlers handlers = {stextDevice->fill_text, stextDevice->stroke_text, stextDevice->clip_text,
                                          stextDevice->clip_stroke_text, stextDevice->ignore_text};
    return handlers;
}

void FillUnswapped(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* space,
              const float* colour, float alpha, fz_color_params params)
{
    // The temporary lives until the end of the whole statement, so the copy stays valid while the
    // handler runs. The other four replacements rely on this too.
    Original(dev).fill(ctx, dev, UnswappedReading(ctx, text).Get(), ctm, space, colour, alpha, params);
}

void StrokeUnswapped(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* space, const float* colour, float alpha, fz_color_params params)
{
    Original(dev).stroke(ctx, dev, UnswappedReading(ctx, text).Get(), stroke, ctm, space, colour, alpha, params);
}

void ClipUnswapped(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor)
{
    Original(dev).clip(ctx, dev, UnswappedReading(ctx, text).Get(), ctm, scissor);
}

void ClipStrokeUnswapped(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                    fz_rect scissor)
{
    Original(dev).clipStroke(ctx, dev, UnswappedReading(ctx, text).Get(), stroke, ctm, scissor);
}

void IgnoreUnswapped(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm)
{
    Original(dev).ignore(ctx, dev, UnswappedReading(ctx, text).Get(), ctm);
}

}  // namespace

void ReadUnswapped(fz_device* stextDevice)
{
    const TextHandlers& original = Original(stextDevice);
    // The comparison turns away a device that is already hooked, and one with another fill
    // handler, whose text would otherwise go to the first device's handlers. If any handler is
    // missing the device is left wholly unchanged, so no replacement can call a null pointer.
    if (!original.fill || stextDevice->fill_text != original.fill || !original.stroke || !original.clip ||
        !original.clipStroke || !original.ignore)
        return;
    stextDevice->fill_text = FillUnswapped;
    stextDevice->stroke_text = StrokeUnswapped;
    stextDevice->clip_text = ClipUnswapped;
    stextDevice->clip_stroke_text = ClipStrokeUnswapped;
    stextDevice->ignore_text = IgnoreUnswapped;
}

}  // namespace orvend::engine
