#include "engine/optimize/CffCutter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvend::engine::optimize {
namespace {

// The DICT operators whose operand is an offset from the start of the program.
constexpr int kCharset = 15;
constexpr int kEncoding = 16;
constexpr int kCharStrings = 17;
constexpr int kPrivate = 18;  // size, offset
constexpr int kSubrs = 19;  // in a private DICT, from the DICT's start
constexpr int kFdArray = 0x0c00 | 36;
constexpr int kFdSelect = 0x0c00 | 37;
constexpr unsigned char kEndChar = 14;

struct CffIndex {
    size_t start = 0, end = 0;  // the INDEX's bytes
    std::vector<std::pair<size_t, size_t>> items;  // each item's bytes
};

unsigned Read(const std::string& data, size_t at, int size)
{
    unsigned value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    return value;
}

std::optional<CffIndex> ReadIndex(const std::string& data, size_t at)
{
    if (at + 2 > data.size())
        return std::nullopt;
    CffIndex index;
    index.start = at;
    const unsigned count = Read(data, at, 2);
    if (count == 0) {
        index.end = at + 2;
        return index;
    }
    if (at + 3 > data.size())
        return std::nullopt;
    const int offSize = static_cast<unsigned char>(data[at + 2]);
    if (offSize < 1 || offSize > 4 || at + 3 + static_cast<size_t>(count + 1) * offSize > data.size())
        return std::nullopt;
    const size_t base = at + 3 + static_cast<size_t>(count + 1) * offSize - 1;
    for (unsigned i = 0; i < count; ++i) {
        const size_t from = base + Read(data, at + 3 + i * offSize, offSize);
        const size_t to = base + Read(data, at + 3 + (i + 1) * offSize, offSize);
        if (from > to || to > data.size() || from <= base)
            return std::nullopt;
        index.items.emplace_back(from, to);
    }
    index.end = index.items.back().second;
    return index;
}

std::string WriteIndex(const std::vector<std::string>& items)
{
    std::string out;
    out.push_back(static_cast<char>(items.size() >> 8));
    out.push_back(static_cast<char>(items.size() & 0xff));
    if (items.empty())
        return out;
    out.push_back(4);  // offsets of four bytes: always wide enough
    uint32_t offset = 1;
    const auto put = [&](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((value >> shift) & 0xff));
    };
    put(offset);
    for (const std::string& item : items) {
        offset += static_cast<uint32_t>(item.size());
        put(offset);
    }
    for (const std::string& item : items)
        out += item;
    return out;
}

// A DICT as operator entries, each with its operands' bytes and, for integers, their values.
struct Entry {
    int op = 0;
    std::vector<std::string> operands;
    std::vector<long> values;  // parallel to operands; reals hold 0
};

std::optional<std::vector<Entry>> ReadDict(const std::string& data, size_t from, size_t to)
{
    std::vector<Entry> entries;
    Entry current;
    size_t at = from;
    while (at < to) {
        const int b0 = static_cast<unsigned char>(data[at]);
        size_t length = 1;
        long value = 0;
        if (b0 <= 21) {
            current.op = b0;
            if (b0 == 12) {
                if (at + 1 >= to)
                    return std::nullopt;
                current.op = 0x0c00 | static_cast<unsigned char>(data[at + 1]);
                length = 2;
            }
            entries.push_back(current);
            current = Entry{};
            at += length;
            continue;
        }
        if (b0 == 28) {
            length = 3;
            value = static_cast<int16_t>(at + 2 < to ? Read(data, at + 1, 2) : 0);
        } else if (b0 == 29) {
            length = 5;
            value = static_cast<int32_t>(at + 4 < to ? Read(data, at + 1, 4) : 0);
        } else if (b0 == 30) {
            while (at + length < to && (static_cast<unsigned char>(data[at + length]) & 0x0f) != 0x0f &&
                   (static_cast<unsigned char>(data[at + length]) & 0xf0) != 0xf0)
                ++length;
            ++length;
        } else if (b0 >= 32 && b0 <= 246) {
            value = b0 - 139;
        } else if (b0 >= 247 && b0 <= 250) {
            length = 2;
            value = (b0 - 247) * 256 + (at + 1 < to ? static_cast<unsigned char>(data[at + 1]) : 0) + 108;
        } else if (b0 >= 251 && b0 <= 254) {
            length = 2;
            value = -(b0 - 251) * 256 - (at + 1 < to ? static_cast<unsigned char>(data[at + 1]) : 0) - 108;
        } else {
            return std::nullopt;
        }
        if (at + length > to)
            return std::nullopt;
        current.operands.push_back(data.substr(at, length));
        current.values.push_back(value);
        at += length;
    }
    return entries;
}

std::string Int32(long value)
{
    std::string out(1, 29);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xff));
    return out;
}

std::string WriteDict(const std::vector<Entry>& entries)
{
    std::string out;
    for (const Entry& entry : entries) {
        for (const std::string& operand : entry.operands)
            out += operand;
        if (entry.op & 0x0c00) {
            out.push_back(12);
            out.push_back(static_cast<char>(entry.op & 0xff));
        } else {
            out.push_back(static_cast<char>(entry.op));
        }
    }
    return out;
}

// Which operand of the entry is an offset from the program's start; -1 for none.
int OffsetOperand(const Entry& entry)
{
    switch (entry.op) {
    case kCharset:
        return entry.values.size() == 1 && entry.values[0] > 2 ? 0 : -1;  // 0..2: predefined
    case kEncoding:
        return entry.values.size() == 1 && entry.values[0] > 1 ? 0 : -1;
    case kCharStrings:
    case kFdArray:
    case kFdSelect:
        return entry.values.size() == 1 ? 0 : -1;
    case kPrivate:
        return entry.values.size() == 2 ? 1 : -1;
    default:
        return -1;
    }
}

// Points every offset of the entries through move, written as five-byte integers so that the
// DICT's length no longer depends on the values.
void MoveOffsets(std::vector<Entry>& entries, const std::function<long(long)>& move)
{
    for (Entry& entry : entries) {
        const int i = OffsetOperand(entry);
        if (i >= 0) {
            entry.values[i] = move(entry.values[i]);
            entry.operands[i] = Int32(entry.values[i]);
        }
    }
}

long ValueOf(const std::vector<Entry>& entries, int op, size_t operand)
{
    for (const Entry& entry : entries) {
        if (entry.op == op && operand < entry.values.size())
            return entry.values[operand];
    }
    return -1;
}

}  // namespace

bool CffCutter::HasOwnEncoding(const std::string& cff)
{
    if (cff.size() < 4 || cff[0] != 1)
        return false;
    const auto names = ReadIndex(cff, static_cast<unsigned char>(cff[2]));
    const auto tops = names ? ReadIndex(cff, names->end) : std::nullopt;
    if (!tops || tops->items.empty())
        return false;
    const auto top = ReadDict(cff, tops->items[0].first, tops->items[0].second);
    return top && ValueOf(*top, kEncoding, 0) > 1;
}

std::string CffCutter::KeepGlyphs(const std::string& cff, const std::set<unsigned>& glyphs)
{
    if (cff.size() < 4 || cff[0] != 1)
        return {};
    const auto names = ReadIndex(cff, static_cast<unsigned char>(cff[2]));
    const auto tops = names ? ReadIndex(cff, names->end) : std::nullopt;
    const auto strings = tops && tops->items.size() == 1 ? ReadIndex(cff, tops->end) : std::nullopt;
    const auto globalSubrs = strings ? ReadIndex(cff, strings->end) : std::nullopt;
    if (!globalSubrs)
        return {};
    auto top = ReadDict(cff, tops->items[0].first, tops->items[0].second);
    if (!top)
        return {};
    const long charStringsAt = ValueOf(*top, kCharStrings, 0);
    const auto charStrings = charStringsAt > 0 ? ReadIndex(cff, static_cast<size_t>(charStringsAt)) : std::nullopt;
    if (!charStrings || charStrings->start < globalSubrs->end)
        return {};

    // The font DICTs of a CID font, whose private offsets move too.
    std::optional<CffIndex> fdArray;
    std::vector<std::vector<Entry>> fontDicts;
    if (const long at = ValueOf(*top, kFdArray, 0); at > 0) {
        fdArray = ReadIndex(cff, static_cast<size_t>(at));
        if (!fdArray)
            return {};
        for (const auto& [from, to] : fdArray->items) {
            auto dict = ReadDict(cff, from, to);
            if (!dict)
                return {};
            fontDicts.push_back(std::move(*dict));
        }
    }

    std::vector<std::string> kept;
    for (size_t glyph = 0; glyph < charStrings->items.size(); ++glyph) {
        const auto& [from, to] = charStrings->items[glyph];
        kept.push_back(glyph == 0 || glyphs.count(static_cast<unsigned>(glyph)) ? cff.substr(from, to - from)
                                                                                 : std::string(1, static_cast<char>(kEndChar)));
    }
    const std::string newCharStrings = WriteIndex(kept);

    // Layout: the header and the four leading INDEXes (the top DICT rewritten), then the rest of
    // the program without its CharStrings, then the new CharStrings and font DICTs at the end.
    const size_t removed = charStrings->end - charStrings->start;
    const std::string head = cff.substr(0, names->end);
    const std::string middle = cff.substr(tops->end, globalSubrs->end - tops->end);
    const std::string rest = cff.substr(globalSubrs->end, charStrings->start - globalSubrs->end) + cff.substr(charStrings->end);
    // The top DICT's length is fixed once its offsets are five-byte integers.
    MoveOffsets(*top, [](long offset) { return offset; });
    const size_t topIndexSize = WriteIndex({WriteDict(*top)}).size();
    const long shift = static_cast<long>(topIndexSize) - static_cast<long>(tops->end - tops->start);
    const auto move = [&](long offset) {
        if (offset >= static_cast<long>(charStrings->end))
            return offset + shift - static_cast<long>(removed);
        return offset + shift;
    };
    const long restEnd = static_cast<long>(head.size() + topIndexSize + middle.size() + rest.size());
    // Nothing but the CharStrings may start inside them.
    bool inside = false;
    const auto check = [&](const std::vector<Entry>& entries) {
        for (const Entry& entry : entries) {
            const int i = OffsetOperand(entry);
            if (i >= 0 && entry.op != kCharStrings && entry.values[i] >= static_cast<long>(charStrings->start) &&
                entry.values[i] < static_cast<long>(charStrings->end))
                inside = true;
        }
    };
    // A private DICT's subroutines lie at an offset from the DICT: both must stay on one side.
    const auto checkPrivate = [&](const std::vector<Entry>& entries) {
        const long size = ValueOf(entries, kPrivate, 0);
        const long at = ValueOf(entries, kPrivate, 1);
        if (size < 0 || at < 0)
            return;
        const auto dict = static_cast<size_t>(at + size) <= cff.size() ? ReadDict(cff, at, at + size) : std::nullopt;
        const long subrs = dict ? ValueOf(*dict, kSubrs, 0) : -1;
        if (!dict || (subrs >= 0 && (at < static_cast<long>(charStrings->start)) != (at + subrs < static_cast<long>(charStrings->start))))
            inside = true;
    };
    check(*top);
    checkPrivate(*top);
    for (const auto& dict : fontDicts) {
        check(dict);
        checkPrivate(dict);
    }
    if (inside)
        return {};

    std::vector<std::string> newFontDicts;
    for (auto& dict : fontDicts) {
        MoveOffsets(dict, move);
        newFontDicts.push_back(WriteDict(dict));
    }
    MoveOffsets(*top, [&](long offset) {
        if (offset == static_cast<long>(charStrings->start))
            return restEnd;
        if (fdArray && offset == static_cast<long>(fdArray->start))
            return restEnd + static_cast<long>(newCharStrings.size());
        return move(offset);
    });
    std::string out = head + WriteIndex({WriteDict(*top)}) + middle + rest + newCharStrings;
    if (fdArray)
        out += WriteIndex(newFontDicts);
    return out;
}

}  // namespace orvend::engine::optimize
