#include "engine/fonts/FontProgram.h"

#include <hb-ot.h>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/fonts/FaceSubsetter.h"

namespace orvend::engine {
namespace {

// Faces stay mapped while anyone uses them; a second document asking for the same face shares it.
std::mutex g_cacheMutex;
std::map<std::pair<std::string, int>, std::weak_ptr<FontProgram>> g_cache;

struct TableData {
    hb_blob_t* blob;
    explicit TableData(hb_face_t* face, hb_tag_t tag) : blob(hb_face_reference_table(face, tag)) {}
    ~TableData() { hb_blob_destroy(blob); }
    TableData(const TableData&) = delete;
    TableData& operator=(const TableData&) = delete;
    unsigned Length() const { return hb_blob_get_length(blob); }
    int Int16(unsigned offset) const
    {
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        if (!data || offset + 2 > length)
            return 0;
        return static_cast<int16_t>((static_cast<uint8_t>(data[offset]) << 8) | static_cast<uint8_t>(data[offset + 1]));
    }
    unsigned UInt16(unsigned offset) const { return static_cast<uint16_t>(Int16(offset)); }
    unsigned Byte(unsigned offset) const
    {
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        return data && offset < length ? static_cast<uint8_t>(data[offset]) : 0;
    }
};

std::string NameOf(hb_face_t* face, hb_ot_name_id_t id)
{
    hb_language_t english = hb_language_from_string("en", -1);
    unsigned size = hb_ot_name_get_utf8(face, id, english, nullptr, nullptr);
    if (size == 0) {
        english = HB_LANGUAGE_INVALID;
        size = hb_ot_name_get_utf8(face, id, english, nullptr, nullptr);
    }
    if (size == 0)
        return {};
    std::string text(size + 1, '\0');
    unsigned capacity = size + 1;
    hb_ot_name_get_utf8(face, id, english, &capacity, text.data());
    text.resize(capacity);
    return text;
}

hb_position_t MetricOr(hb_font_t* font, hb_ot_metrics_tag_t tag, hb_position_t fallback)
{
    hb_position_t value = 0;
    return hb_ot_metrics_get_position(font, tag, &value) ? value : fallback;
}

}  // namespace

std::shared_ptr<FontProgram> FontProgram::Open(const std::string& path, int index)
{
    const auto key = std::make_pair(path, index);
    std::lock_guard guard(g_cacheMutex);
    if (auto it = g_cache.find(key); it != g_cache.end()) {
        if (auto shared = it->second.lock())
            return shared;
    }
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob)
        return nullptr;
    std::shared_ptr<FontProgram> program(new FontProgram(path, index, blob));
    if (!program->ReadFace())
        return nullptr;
    g_cache[key] = program;
    return program;
}

FontProgram::FontProgram(std::string path, int index, hb_blob_t* blob)
    : m_path(std::move(path)), m_index(index), m_blob(blob)
{
}

FontProgram::~FontProgram()
{
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

bool FontProgram::ReadFace()
{
    if (m_index < 0 || static_cast<unsigned>(m_index) >= hb_face_count(m_blob))
        return false;
    m_face = hb_face_create(m_blob, static_cast<unsigned>(m_index));
    m_glyphCount = hb_face_get_glyph_count(m_face);
    // Only TrueType outlines: they are embedded as CIDFontType2 with FontFile2.
    if (m_glyphCount == 0 || TableData(m_face, HB_TAG('g', 'l', 'y', 'f')).Length() == 0 ||
        TableData(m_face, HB_TAG('l', 'o', 'c', 'a')).Length() == 0)
        return false;
    m_font = hb_font_create(m_face);
    const int upem = static_cast<int>(hb_face_get_upem(m_face));
    hb_font_set_scale(m_font, upem, upem);
    ReadMetrics();
    ReadNames();
    return true;
}

void FontProgram::ReadMetrics()
{
    FontProgramMetrics& m = m_metrics;
    m.unitsPerEm = static_cast<int>(hb_face_get_upem(m_face));
    const int em = m.unitsPerEm;
    m.ascent = MetricOr(m_font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, em * 8 / 10);
    m.descent = MetricOr(m_font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, -em / 5);
    m.capHeight = MetricOr(m_font, HB_OT_METRICS_TAG_CAP_HEIGHT, em * 7 / 10);
    m.xHeight = MetricOr(m_font, HB_OT_METRICS_TAG_X_HEIGHT, em / 2);
    m.underlinePosition = MetricOr(m_font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, -em / 10);
    m.underlineThickness = MetricOr(m_font, HB_OT_METRICS_TAG_UNDERLINE_SIZE, em / 20);
    if (m.underlineThickness <= 0)
        m.underlineThickness = em / 20;
    if (m.capHeight <= 0)
        m.capHeight = m.ascent;

    const TableData head(m_face, HB_TAG('h', 'e', 'a', 'd'));
    if (head.Length() >= 54) {
        m.bboxLeft = head.Int16(36);
        m.bboxBottom = head.Int16(38);
        m.bboxRight = head.Int16(40);
        m.bboxTop = head.Int16(42);
    }
    m.weight = static_cast<int>(hb_style_get_value(m_font, HB_STYLE_TAG_WEIGHT));
    m.italic = hb_style_get_value(m_font, HB_STYLE_TAG_ITALIC) > 0.5f;
    m.italicAngle = hb_style_get_value(m_font, HB_STYLE_TAG_SLANT_ANGLE);

    const TableData post(m_face, HB_TAG('p', 'o', 's', 't'));
    m.fixedPitch = post.Length() >= 16 && (post.UInt16(12) != 0 || post.UInt16(14) != 0);
    // PANOSE family 2 (Latin text) with a sans serif style (11 to 13) is sans; other Latin text
    // faces have serifs.
    const TableData os2(m_face, HB_TAG('O', 'S', '/', '2'));
    if (os2.Length() >= 42) {
        const unsigned family = os2.Byte(32), serifStyle = os2.Byte(33);
        m.serif = family == 2 && serifStyle >= 2 && serifStyle <= 10;
    }
}

void FontProgram::ReadNames()
{
    m_postScriptName = NameOf(m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME);
    m_familyName = NameOf(m_face, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
    if (m_familyName.empty())
        m_familyName = NameOf(m_face, HB_OT_NAME_ID_FONT_FAMILY);
    m_fullName = NameOf(m_face, HB_OT_NAME_ID_FULL_NAME);
    if (m_fullName.empty())
        m_fullName = m_familyName;
    // A PostScript name is printable ASCII without delimiters; make one when the face has none.
    std::string cleaned;
    for (char c : m_postScriptName.empty() ? m_familyName : m_postScriptName) {
        if (c > 32 && c < 127 && std::string_view("[](){}<>/%").find(c) == std::string_view::npos)
            cleaned += c;
    }
    m_postScriptName = cleaned.empty() ? "Font" : cleaned;
}

unsigned FontProgram::GlyphOf(char32_t codePoint) const
{
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(m_font, codePoint, &glyph) ? glyph : 0;
}

int FontProgram::Advance(unsigned glyph) const
{
    return hb_font_get_glyph_h_advance(m_font, glyph);
}

std::string FontProgram::Subset(const std::set<unsigned>& glyphs, const std::set<char32_t>& codePoints) const
{
    return SubsetFace(m_face, glyphs, codePoints);
}

}  // namespace orvend::engine
