/*
 * Works out the matrix that fits a page into its cell, the part of the cell that shows, and the
 * drawing of a label glyph by glyph. All of it is in sheet space, so callers add their own
 * conversion to the output's space.
 */
#include "engine/SheetPlacement.h"

namespace orvend::engine {

fz_matrix PlaceInCell(fz_context* ctx, fz_rect bounds, const fz_rect& cell, int quarterTurns)
{
    fz_matrix m = fz_translate(-bounds.x0, -bounds.y0);
    // The double modulo brings negative turns into 0 to 3: -1 becomes 3, a rotation of 270
    // degrees.
    m = fz_concat(m, fz_rotate(90.0f * static_cast<float>(((quarterTurns % 4) + 4) % 4)));
    const fz_rect turned = fz_transform_rect(bounds, m);
    m = fz_concat(m, fz_translate(-turned.x0, -turned.y0));
    if (turned.x1 <= turned.x0 || turned.y1 <= turned.y0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "page without area");
    // Each axis scales separately, so proportions hold only if the cell has the turned page's
    // ratio. A 200 by 100 page turned once is 100 by 200, and a 50 by 100 cell scales it by 0.5
    // both ways.
    m = fz_concat(m, fz_scale((cell.x1 - cell.x0) / (turned.x1 - turned.x0), (cell.y1 - cell.y0) / (turned.y1 - turned.y0)));
    return fz_concat(m, fz_translate(cell.x0, cell.y0));
}

// A clip that misses the cell gives a rectangle that fz_is_empty_rect reports as empty.
fz_rect VisiblePart(const fz_rect& cell, const float clip[4])
{
    if (!clip || clip[2] <= 0 || clip[3] <= 0)
        return cell;
    return fz_intersect_rect(cell, fz_make_rect(clip[0], clip[1], clip[0] + clip[2], clip[1] + clip[3]));
}

}  // namespace orvend::engine

namespace orvend::engine {

void FillLabel(fz_context* ctx, fz_device* device, float x, float y, float size, const char* utf8)
{
    fz_font* font = nullptr;
    fz_text* text = nullptr;
    fz_var(font);
    fz_var(text);
    fz_try(ctx)
    {
        font = fz_new_base14_font(ctx, "Helvetica");
        text = fz_new_text(ctx);
        // Sheet space has y down: the glyphs are flipped upright.
        fz_matrix trm = fz_scale(size, -size);
        trm.e = x;
        trm.f = y;
        for (const char* at = utf8; *at;) {
            int code = 0;
            at += fz_chartorune(&code, at);
            fz_font* face = font;
            const int glyph = fz_encode_character_with_fallback(ctx, font, code, 0, FZ_LANG_UNSET, &face);
            fz_show_glyph(ctx, text, face, trm, glyph, code, 0, 0, FZ_BIDI_LTR, FZ_LANG_UNSET);
            // Advances are per unit of size, so 0.5 at size 12 moves 6 points. They are measured
            // in the face that supplied the glyph, which may be a fallback.
            trm.e += fz_advance_glyph(ctx, face, glyph, 0) * size;
        }
        const float black = 0.0f;
        fz_fill_text(ctx, device, text, fz_identity, fz_device_gray(ctx), &black, 1.0f, fz_default_color_params);
    }
    fz_always(ctx)
    {
        fz_drop_text(ctx, text);
        fz_drop_font(ctx, font);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

}  // namespace orvend::engine
