#include "engine/optimize/BareCff.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace orvend::engine::optimize {
namespace {

void Put16(std::string& out, unsigned value)
{
    out.push_back(static_cast<char>((value >> 8) & 0xff));
    out.push_back(static_cast<char>(value & 0xff));
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value & 0xffff);
}

uint32_t Checksum(const std::string& table)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < table.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < table.size() ? static_cast<unsigned char>(table[i + k]) : 0);
        sum += word;
    }
    return sum;
}

}  // namespace

std::string BareCff::Wrap(const std::string& cff, unsigned glyphCount)
{
    std::string maxp;
    Put32(maxp, 0x00005000);  // version 0.5: the glyph count alone, as CFF fonts have it
    Put16(maxp, glyphCount);
    // Table records sorted by tag; each table starts on a four-byte boundary.
    const std::vector<std::pair<const char*, const std::string*>> tables = {{"CFF ", &cff}, {"maxp", &maxp}};
    std::string out;
    Put32(out, 0x4F54544F);  // 'OTTO'
    Put16(out, static_cast<unsigned>(tables.size()));
    Put16(out, 32);  // searchRange: 2 tables -> 2 * 16
    Put16(out, 1);  // entrySelector
    Put16(out, 0);  // rangeShift
    uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
    for (const auto& [tag, table] : tables) {
        out.append(tag, 4);
        Put32(out, Checksum(*table));
        Put32(out, offset);
        Put32(out, static_cast<uint32_t>(table->size()));
        offset += static_cast<uint32_t>((table->size() + 3) & ~size_t{3});
    }
    for (const auto& [tag, table] : tables) {
        out += *table;
        out.append((4 - table->size() % 4) % 4, '\0');
    }
    return out;
}

std::string BareCff::Unwrap(hb_face_t* face)
{
    hb_blob_t* table = hb_face_reference_table(face, HB_TAG('C', 'F', 'F', ' '));
    unsigned length = 0;
    const char* data = hb_blob_get_data(table, &length);
    std::string bytes = data ? std::string(data, length) : std::string();
    hb_blob_destroy(table);
    return bytes;
}

}  // namespace orvend::engine::optimize
