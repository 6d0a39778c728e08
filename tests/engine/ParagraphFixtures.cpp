/*
 * Builds one-page PDFs from a list of text lines, using MuPDF and faces found on the system.
 * TextLines lays out evenly spaced lines, and WriteFontFixture embeds the faces, turns each line
 * into its own text object and saves the page. A line's font number ties it together: it picks the
 * resource name and how the text is encoded.
 */
#include "ParagraphFixtures.h"

#include <mupdf/pdf.h>

#include <algorithm>
#include <cstdio>

#include "engine/EngineContext.h"
#include "engine/UnicodeText.h"
#include "engine/fonts/SystemFontLocator.h"

namespace orvend::test {
namespace {

// Makes a PDF literal string, with a backslash before brackets and backslashes, which would
// otherwise end or alter it: a(b becomes (a\(b). Bytes pass through unconverted, so the text has
// to be ASCII.
std::string LatinString(const std::string& text)
{
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

// Makes a PDF hex string with four digits for each character's glyph id, the two-byte codes an
// Identity-H font reads. A character the face lacks gives glyph 0, written 0000.
std::string GlyphString(fz_context* ctx, fz_font* font, const std::string& text)
{
    std::string out = "<";
    for (int c : engine::DecodeUtf8(text.c_str())) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", fz_encode_character(ctx, font, c));
        out += hex;
    }
    return out + ">";
}

}  // namespace

std::vector<FixtureLine> TextLines(int font, const std::vector<std::string>& texts, float x, float y, float size,
                                   float leading)
{
    std::vector<FixtureLine> lines;
    for (const std::string& text : texts) {
        lines.push_back(FixtureLine{font, size, x, y, text, ""});
        // PDF y grows upwards, so lines go down the page by subtracting: 700, 686, 672 with the
        // defaults.
        y -= leading;
    }
    return lines;
}

bool WriteFontFixture(const std::string& path, const std::vector<FixtureLine>& lines)
{
    engine::SystemFontQuery latinQuery;
    latinQuery.family = "Liberation Sans";
    engine::SystemFontQuery cjkQuery;
    cjkQuery.family = "WenQuanYi Micro Hei";
    cjkQuery.language = "zh-cn";
    // Asks for a face that has this ideograph, so that one without Chinese glyphs does not match.
    cjkQuery.mustCover = U'\u4E2D';
    engine::SystemFontQuery monoQuery;
    monoQuery.family = "Liberation Mono";
    const auto latinFile = engine::SystemFontLocator::Find(latinQuery);
    const auto cjkFile = engine::SystemFontLocator::Find(cjkQuery);
    const auto monoFile = engine::SystemFontLocator::Find(monoQuery);
    EXPECT_TRUE(latinFile && cjkFile && monoFile);
    if (!latinFile || !cjkFile || !monoFile)
        return false;

    fz_context* ctx = engine::ThreadContext();
    fz_font* latin = fz_new_font_from_file(ctx, nullptr, latinFile->path.c_str(), latinFile->index, 0);
    fz_font* cjk = fz_new_font_from_file(ctx, nullptr, cjkFile->path.c_str(), cjkFile->index, 0);
    fz_font* mono = fz_new_font_from_file(ctx, nullptr, monoFile->path.c_str(), monoFile->index, 0);
    pdf_document* doc = pdf_create_document(ctx);
    pdf_obj* resources = pdf_new_dict(ctx, doc, 2);
    // This dictionary is borrowed from resources, so only resources is dropped at the end.
    pdf_obj* fonts = pdf_dict_put_dict(ctx, resources, PDF_NAME(Font), 3);
    pdf_dict_puts_drop(ctx, fonts, "F1", pdf_add_simple_font(ctx, doc, latin, PDF_SIMPLE_ENCODING_LATIN));
    // The CJK face is 5 MB: embedded only when a line needs it.
    if (std::any_of(lines.begin(), lines.end(), [](const FixtureLine& line) { return line.font == 2; }))
        pdf_dict_puts_drop(ctx, fonts, "F2", pdf_add_cid_font(ctx, doc, cjk));
    pdf_dict_puts_drop(ctx, fonts, "F3", pdf_add_simple_font(ctx, doc, mono, PDF_SIMPLE_ENCODING_LATIN));

    std::string content;
    for (const FixtureLine& line : lines) {
        // The font number becomes the resource name, so it must match the F1, F2 and F3 keys added
        // above.
        content += "BT /F" + std::to_string(line.font) + ' ' + std::to_string(line.size) + " Tf ";
        // Each line has its own BT and ET, which resets the text matrix, so Td places it from the
        // page origin and not from the line before.
        if (line.matrix.empty())
            content += std::to_string(line.x) + ' ' + std::to_string(line.y) + " Td ";
        else
            content += line.matrix + ' ' + std::to_string(line.x) + ' ' + std::to_string(line.y) + " Tm ";
        // The glyph ids come from the same face that is embedded as F2; ids from another face
        // would show other glyphs.
        content += line.font == 2 ? GlyphString(ctx, cjk, line.text) : LatinString(line.text);
        content += " Tj ET\n";
    }
    fz_buffer* buffer =
        fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()), content.size());
    pdf_obj* page = pdf_add_page(ctx, doc, fz_make_rect(0, 0, 612, 792), 0, resources, buffer);
    // -1 appends the page, here as the only one.
    pdf_insert_page(ctx, doc, -1, page);
    pdf_write_options options = pdf_default_write_options;
    pdf_save_document(ctx, doc, path.c_str(), &options);
    pdf_drop_obj(ctx, page);
    fz_drop_buffer(ctx, buffer);
    pdf_drop_obj(ctx, resources);
    pdf_drop_document(ctx, doc);
    fz_drop_font(ctx, latin);
    fz_drop_font(ctx, cjk);
    fz_drop_font(ctx, mono);
    return true;
}

}  // namespace orvend::test
