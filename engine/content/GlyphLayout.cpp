/*
 * Walks the codes of one text show, working out where each glyph lands and how far it moves the
 * text matrix. One loop decodes the strings, looks up widths and applies spacing. Bounds, code
 * counts and removal all run through it with a callback, so they agree on what counts as a code
 * and on its index. Removal also uses the moves the loop reports, turning the room of deleted
 * codes into TJ numbers that keep later glyphs in place. The font and MuPDF context must be
 * available, otherwise the walk visits no codes.
 */
#include "engine/content/GlyphLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/EngineContext.h"

namespace orvend::engine::content {
namespace {

constexpr int kReplacementCharacter = 0xFFFD;

// The font's ToUnicode map comes first, and its per-CID table is used only when that map has no
// entry. If a code maps to several characters, only the first is returned.
int UnicodeOf(pdf_font_desc* font, int cid)
{
    int out[8] = {};
    int length = 0;
    if (font->to_unicode)
        length = pdf_lookup_cmap_full(font->to_unicode, static_cast<unsigned>(cid), out);
    if (length == 0 && cid >= 0 && static_cast<size_t>(cid) < font->cid_to_ucs_len) {
        out[0] = font->cid_to_ucs[cid];
        length = 1;
    }
    if (length == 0 || (length == 1 && out[0] == 0))
        return kReplacementCharacter;
    return out[0];
}

// MuPDF's pdf_show_space: a move along the writing direction, scaled across in horizontal text.
fz_matrix MoveBy(const fz_matrix& tm, float amount, bool vertical, float scale)
{
    return vertical ? fz_pre_translate(tm, 0, amount) : fz_pre_translate(tm, amount * scale, 0);
}

// The TJ number that moves the text matrix by move (text space along the writing direction).
bool NumberForMove(const TextParams& params, bool vertical, float move, float* number)
{
    // At size 10 and scale 100 the unit is 0.01, so a move of 5 becomes -500; LayoutShow negates
    // it again and gets 5 back.
    const float unit = params.size * 0.001f * (vertical ? 1.0f : params.scale / 100.0f);
    // With a zero size or scale no number can produce a move, so the caller has to give up.
    if (unit == 0 || !std::isfinite(unit))
        return false;
    *number = -move / unit;
    return true;
}

}  // namespace

// Returns the text matrix after the last item, or show.tm unchanged when there is no context, font
// or encoding. The callback may be empty if only the end matrix is wanted.
fz_matrix LayoutShow(const TextParams& params, const TextShow& show,
                     const std::function<void(const GlyphPlacement&)>& glyph)
{
    fz_context* ctx = ThreadContext();
    pdf_font_desc* font = params.desc.Get();
    fz_matrix tm = show.tm;
    if (!ctx || !font || !font->encoding)
        return tm;
    const bool vertical = font->wmode == 1;
    const float scale = params.scale / 100.0f;
    for (size_t i = 0; i < show.items.size(); ++i) {
        const TextItem& item = show.items[i];
        if (item.IsNumber()) {
            tm = MoveBy(tm, -item.adjust * params.size * 0.001f, vertical, scale);
            continue;
        }
        auto* begin = reinterpret_cast<unsigned char*>(const_cast<char*>(item.codes.data()));
        unsigned char* end = begin + item.codes.size();
        unsigned char* at = begin;
        while (at < end) {
            unsigned code = 0;
            int length = pdf_decode_cmap(font->encoding, at, end, &code);
            // Undecodable bytes are consumed one at a time, so the loop always advances.
            if (length <= 0)
                length = 1;
            GlyphPlacement placed;
            placed.item = i;
            placed.offset = static_cast<size_t>(at - begin);
            placed.length = length;
            placed.code = code;
            placed.cid = pdf_lookup_cmap(font->encoding, code);
            placed.vertical = vertical;
            at += length;
            float tx = 0;
            float ty = 0;
            // A code without a CID is still reported, but gets no glyph matrix, width or character
            // spacing.
            if (placed.cid >= 0) {
                fz_matrix tsm = {params.size * scale, 0, 0, params.size, 0, params.rise};
                if (!vertical) {
                    const pdf_hmtx h = pdf_lookup_hmtx(ctx, font, placed.cid);
                    placed.advance = h.w * 0.001f;
                    tx = (placed.advance * params.size + params.charSpace) * scale;
                } else {
                    const pdf_vmtx v = pdf_lookup_vmtx(ctx, font, placed.cid);
                    placed.advance = v.w * 0.001f;
                    // Vertical glyphs are shifted by their origin vector, which leaves the advance
                    // itself untouched.
                    tsm.e -= v.x * std::fabs(params.size) * 0.001f;
                    tsm.f -= v.y * params.size * 0.001f;
                    ty = placed.advance * params.size + params.charSpace;
                }
                placed.trm = fz_concat(tsm, tm);
                placed.unicode = UnicodeOf(font, placed.cid);
            }
            placed.move = vertical ? ty : tx;
            tm = fz_pre_translate(tm, tx, ty);
            // Word spacing applies to the single-byte code 32 only, not to a longer code of the
            // same value. With width 500, size 10, character spacing 1, word spacing 2 and scale
            // 100, move is 5 + 1 + 2 = 8.
            if (code == 32 && length == 1) {
                placed.move += vertical ? params.wordSpace : params.wordSpace * scale;
                tm = MoveBy(tm, params.wordSpace, vertical, scale);
            }
            if (glyph)
                glyph(placed);
        }
    }
    return tm;
}

fz_rect GlyphBox(const TextParams& params, const GlyphPlacement& glyph, const fz_matrix& ctm)
{
    fz_context* ctx = ThreadContext();
    pdf_font_desc* font = params.desc.Get();
    if (!ctx || !font || glyph.cid < 0)
        return fz_empty_rect;
    // The em box from the font's descender to its ascender, as wide as the glyph's advance; in
    // vertical writing (where the advance runs down) one em wide, placed by the text matrix,
    // which already holds the vertical origin's shift.
    const float ascender = fz_font_ascender(ctx, font->font);
    const float descender = fz_font_descender(ctx, font->font);
    const float width = glyph.vertical ? 1.0f : glyph.advance;
    // Sorting the edges keeps the box valid when the advance is negative.
    fz_rect box = {std::min(0.0f, width), std::min(descender, ascender), std::max(0.0f, width),
                   std::max(descender, ascender)};
    return fz_transform_rect(box, fz_concat(glyph.trm, ctm));
}

fz_rect ShowBounds(const TextParams& params, const TextShow& show, const fz_matrix& ctm)
{
    fz_rect bounds = fz_empty_rect;
    LayoutShow(params, show, [&](const GlyphPlacement& glyph) {
        const fz_rect box = GlyphBox(params, glyph, ctm);
        // Empty boxes, such as those of zero-width glyphs, are skipped, and the first real box
        // replaces the empty start value instead of being joined to it.
        if (!fz_is_empty_rect(box))
            bounds = fz_is_empty_rect(bounds) ? box : fz_union_rect(bounds, box);
    });
    return bounds;
}

int CountCodes(const TextParams& params, const TextShow& show)
{
    int count = 0;
    LayoutShow(params, show, [&](const GlyphPlacement&) { ++count; });
    return count;
}

// Removing B from "ABC", where B is 500 wide and there is no extra spacing, gives "A", -500, "C".
// Removing leading codes leaves a number in front, and show.tm stays as it was. On false, show is
// unchanged.
bool RemoveCodes(const TextParams& params, TextShow& show, int first, int count)
{
    std::vector<GlyphPlacement> codes;
    LayoutShow(params, show, [&](const GlyphPlacement& glyph) { codes.push_back(glyph); });
    // Subtracting count from the size avoids overflow in first + count. Of 5 codes, first 3 with
    // count 2 passes and count 3 does not.
    if (first < 0 || count <= 0 || first > static_cast<int>(codes.size()) - count)
        return false;
    pdf_font_desc* font = params.desc.Get();
    const bool vertical = font && font->wmode == 1;

    std::vector<TextItem> items;
    float pendingMove = 0;
    bool pending = false;
    bool failed = false;
    // Neighbouring numbers are summed into one item, so a gap next to an existing adjustment adds
    // to it.
    auto pushNumber = [&](float number) {
        if (!items.empty() && items.back().IsNumber())
            items.back().adjust += number;
        else
            items.push_back(TextItem{{}, number});
    };
    // Turns the summed moves of a run of removed codes into one number; it must run before
    // anything kept after the gap is pushed.
    auto flush = [&] {
        if (!pending)
            return;
        float number = 0;
        if (!NumberForMove(params, vertical, pendingMove, &number))
            failed = true;
        else
            pushNumber(number);
        pendingMove = 0;
        pending = false;
    };
    size_t next = 0;  // next code in codes
    for (size_t i = 0; i < show.items.size(); ++i) {
        const TextItem& item = show.items[i];
        if (item.IsNumber()) {
            flush();
            pushNumber(item.adjust);
            continue;
        }
        std::string kept;
        // next runs on across items, since codes holds the whole show in order.
        for (; next < codes.size() && codes[next].item == i; ++next) {
            const GlyphPlacement& code = codes[next];
            const int index = static_cast<int>(next);
            if (index >= first && index < first + count) {
                if (!kept.empty()) {
                    flush();
                    items.push_back(TextItem{kept, 0});
                    kept.clear();
                }
                pendingMove += code.move;
                pending = true;
                continue;
            }
            if (pending)
                flush();
            kept.append(item.codes, code.offset, static_cast<size_t>(code.length));
        }
        if (!kept.empty()) {
            flush();
            items.push_back(TextItem{kept, 0});
        }
    }
    flush();
    if (failed)
        return false;
    // Drop numbers at the end: nothing follows them within the operation.
    while (!items.empty() && items.back().IsNumber())
        items.pop_back();
    show.items = std::move(items);
    return true;
}

// Also true for a show without items, which is what RemoveCodes leaves once every code is gone.
bool ShowIsEmpty(const TextShow& show)
{
    for (const TextItem& item : show.items)
        if (!item.IsNumber())
            return false;
    return true;
}

}  // namespace orvend::engine::content
