#include "engine/optimize/Type1Interpreter.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace orvend::engine::optimize {
namespace {

constexpr int64_t kOne = Type1Interpreter::kOne;
constexpr int kMaxSubrDepth = 10;  // subroutine nesting, as readers allow

// Type 1 operators (12 x is 32 + x here).
enum Op {
    kHstem = 1, kVstem = 3, kVmoveto = 4, kRlineto = 5, kHlineto = 6, kVlineto = 7, kRrcurveto = 8,
    kClosepath = 9, kCallsubr = 10, kReturn = 11, kHsbw = 13, kEndchar = 14, kRmoveto = 21, kHmoveto = 22,
    kVhcurveto = 30, kHvcurveto = 31,
    kDotsection = 32 + 0, kVstem3 = 32 + 1, kHstem3 = 32 + 2, kSeac = 32 + 6, kSbw = 32 + 7, kDiv = 32 + 12,
    kCallOtherSubr = 32 + 16, kPop = 32 + 17, kSetCurrentPoint = 32 + 33,
};

}  // namespace

bool Type1Interpreter::Stem::operator<(const Stem& o) const
{
    return std::tie(horizontal, edge, width) < std::tie(o.horizontal, o.edge, o.width);
}

Type1Interpreter::Type1Interpreter(const std::vector<std::string>& subrs, const std::map<std::string, std::string>& glyphs)
    : m_subrs(subrs), m_glyphs(glyphs)
{
}

bool Type1Interpreter::Run(const std::string& code)
{
    return Run(code, 0) && m_ended && m_haveWidth && std::abs(m_width) <= kFarthest;
}

bool Type1Interpreter::Pop(size_t n)
{
    m_base = m_stack.size() >= n ? m_stack.size() - n : 0;
    return m_stack.size() >= n;
}

bool Type1Interpreter::InRange() const
{
    return std::abs(m_at.x) <= kFarthest && std::abs(m_at.y) <= kFarthest;
}

bool Type1Interpreter::Run(const std::string& code, int depth)
{
    if (depth > kMaxSubrDepth)
        return false;
    for (size_t i = 0; i < code.size() && !m_ended; ++i) {
        const int v = static_cast<unsigned char>(code[i]);
        if (v >= 32 && v <= 246) {
            m_stack.push_back((v - 139) * kOne);
        } else if (v >= 247 && v <= 250 && i + 1 < code.size()) {
            m_stack.push_back(((v - 247) * 256 + static_cast<unsigned char>(code[++i]) + 108) * kOne);
        } else if (v >= 251 && v <= 254 && i + 1 < code.size()) {
            m_stack.push_back((-(v - 251) * 256 - static_cast<unsigned char>(code[++i]) - 108) * kOne);
        } else if (v == 255 && i + 4 < code.size()) {
            uint32_t n = 0;
            for (int k = 0; k < 4; ++k)
                n = (n << 8) | static_cast<unsigned char>(code[++i]);
            m_stack.push_back(static_cast<int64_t>(static_cast<int32_t>(n)) * kOne);
        } else if (v == 12 && i + 1 < code.size()) {
            if (!Operator(32 + static_cast<unsigned char>(code[++i]), depth))
                return false;
        } else if (v < 32) {
            if (v == kReturn)
                return true;
            if (!Operator(v, depth))
                return false;
        } else {
            return false;
        }
        if (m_stack.size() > 32)
            return false;
    }
    return true;
}

bool Type1Interpreter::Operator(int op, int depth)
{
    switch (op) {
    case kCallsubr: {
        if (!Pop(1))
            return false;
        const int64_t index = m_stack.back() / kOne;
        m_stack.pop_back();
        if (index < 0 || index >= static_cast<int64_t>(m_subrs.size()))
            return false;
        return Run(m_subrs[static_cast<size_t>(index)], depth + 1);
    }
    case kCallOtherSubr:
        return OtherSubr();
    case kPop:
        if (m_ps.empty())
            return false;
        m_stack.push_back(m_ps.back());
        m_ps.pop_back();
        return true;
    case kDiv: {
        if (!Pop(2) || m_stack.back() == 0)
            return false;
        const int64_t b = m_stack.back();
        m_stack.pop_back();
        const int64_t a = m_stack.back();
        // Rounded to the nearest 1/65536, as readers divide.
        const int64_t sign = (a < 0) != (b < 0) ? -1 : 1;
        m_stack.back() = sign * ((std::abs(a) * kOne + std::abs(b) / 2) / std::abs(b));
        return true;
    }
    case kHsbw:
    case kSbw: {
        const bool full = op == kSbw;
        if (!Pop(full ? 4 : 2) || (full && Arg(3) != 0))
            return false;
        m_bearing = {Arg(0) + m_offset.x, (full ? Arg(1) : 0) + m_offset.y};
        m_at = m_bearing;
        if (!m_composing) {
            m_sideBearing = m_bearing.x;
            m_width = Arg(full ? 2 : 1);
            m_haveWidth = true;
        }
        break;
    }
    case kHstem:
    case kVstem:
        if (!Pop(2))
            return false;
        AddStem(op == kHstem, Arg(0), Arg(1));
        break;
    case kHstem3:
    case kVstem3:
        if (!Pop(6))
            return false;
        for (size_t i = 0; i < 6; i += 2)
            AddStem(op == kHstem3, Arg(i), Arg(i + 1));
        break;
    case kSeac:
        if (!Pop(5) || !Compose(depth))
            return false;
        break;
    case kEndchar:
        m_ended = true;
        break;
    case kClosepath:
        m_open = false;
        break;
    case kSetCurrentPoint:
        if (!Pop(2))
            return false;
        m_at = {Arg(0), Arg(1)};
        if (!InRange())
            return false;
        break;
    case kDotsection:
        break;
    default:
        if (!Path(op))
            return false;
    }
    m_stack.clear();
    return true;
}

// An accented glyph (seac asb adx ady bchar achar) is drawn as its two parts are, in the order
// Type 1 readers draw them: the base glyph at the origin, then the accent moved by adx - asb plus
// the accented glyph's side bearing, and ady, under hints of its own.
bool Type1Interpreter::Compose(int depth)
{
    const int64_t codes[2] = {Arg(3) / kOne, Arg(4) / kOne};
    const Point accentAt{Arg(1) - Arg(0) + m_sideBearing, Arg(2)};
    std::vector<const std::string*> parts;
    for (int64_t code : codes) {
        const char* name = code >= 0 && code < 256 ? fz_glyph_name_from_adobe_standard[code] : nullptr;
        const auto it = name ? m_glyphs.find(name) : m_glyphs.end();
        if (m_composing || it == m_glyphs.end())
            return false;
        parts.push_back(&it->second);
    }
    m_composing = true;
    for (size_t part = 0; part < 2; ++part) {
        m_offset = part == 0 ? Point{} : accentAt;
        m_stack.clear();
        m_ps.clear();
        m_open = m_ended = false;
        if (part == 1) {
            m_hints.clear();
            m_hintsChanged = true;
        }
        if (!Run(*parts[part], depth + 1) || !m_ended)
            return false;
    }
    return true;
}

// The standard OtherSubrs: 0 ends a flex, 1 starts one, 2 adds a point to it, 3 replaces the
// hints. Others (counter control, multiple master) have no Type 2 form here.
bool Type1Interpreter::OtherSubr()
{
    if (!Pop(2))
        return false;
    const int64_t number = m_stack.back() / kOne;
    m_stack.pop_back();
    const int64_t count = m_stack.back() / kOne;
    m_stack.pop_back();
    if (count < 0 || !Pop(static_cast<size_t>(count)))
        return false;
    const std::vector<int64_t> args(m_stack.end() - count, m_stack.end());
    m_stack.resize(m_stack.size() - static_cast<size_t>(count));
    m_ps.clear();
    switch (number) {
    case 0: {
        if (!m_flexing || m_flex.size() != 7 || args.size() != 3)
            return false;
        m_flexing = false;
        if (!m_open)
            Draw(Piece::Move, {m_flexStart});
        m_open = true;
        m_at = m_flex.back();
        Draw(Piece::Flex, std::vector<Point>(m_flex.begin() + 1, m_flex.end()));
        m_pieces.back().depth = args[0];
        m_ps = {m_at.y, m_at.x};  // "pop pop setcurrentpoint" leaves the current point where it is
        return true;
    }
    case 1:
        m_flexing = true;
        m_flexStart = m_at;
        m_flex.clear();
        return args.empty();
    case 2:
        if (!m_flexing)
            return false;
        m_flex.push_back(m_at);
        return args.empty();
    case 3:
        if (args.size() != 1)
            return false;
        m_hints.clear();
        m_hintsChanged = true;
        m_ps = args;  // the subroutine that holds the new hints
        return true;
    default:
        return false;
    }
}

bool Type1Interpreter::Path(int op)
{
    const auto d = [&](int64_t dx, int64_t dy) { return Point{m_at.x += dx, m_at.y += dy}; };
    switch (op) {
    case kRmoveto:
    case kHmoveto:
    case kVmoveto: {
        const size_t n = op == kRmoveto ? 2 : 1;
        if (!Pop(n))
            return false;
        const Point to = d(op == kVmoveto ? 0 : Arg(0), op == kRmoveto ? Arg(1) : op == kVmoveto ? Arg(0) : 0);
        if (!InRange())
            return false;
        if (!m_flexing) {
            Draw(Piece::Move, {to});
            m_open = true;
        }
        return true;
    }
    case kRlineto:
    case kHlineto:
    case kVlineto: {
        const size_t n = op == kRlineto ? 2 : 1;
        if (!Pop(n))
            return false;
        const Point from = m_at;
        if (!m_open)
            Draw(Piece::Move, {from});
        m_open = true;
        Draw(Piece::Line, {d(op == kVlineto ? 0 : Arg(0), op == kRlineto ? Arg(1) : op == kVlineto ? Arg(0) : 0)});
        return InRange();
    }
    case kRrcurveto:
    case kVhcurveto:
    case kHvcurveto: {
        if (!Pop(op == kRrcurveto ? 6 : 4))
            return false;
        const int64_t zero = 0;
        const std::vector<int64_t> a = op == kRrcurveto ? std::vector<int64_t>{Arg(0), Arg(1), Arg(2), Arg(3), Arg(4), Arg(5)}
                                       : op == kVhcurveto ? std::vector<int64_t>{zero, Arg(0), Arg(1), Arg(2), Arg(3), zero}
                                                          : std::vector<int64_t>{Arg(0), zero, Arg(1), Arg(2), zero, Arg(3)};
        if (!m_open)
            Draw(Piece::Move, {m_at});
        m_open = true;
        const Point p1 = d(a[0], a[1]);
        const Point p2 = d(a[2], a[3]);
        const Point p3 = d(a[4], a[5]);
        Draw(Piece::Curve, {p1, p2, p3});
        return InRange() && std::abs(p1.x) <= kFarthest && std::abs(p1.y) <= kFarthest && std::abs(p2.x) <= kFarthest &&
               std::abs(p2.y) <= kFarthest;
    }
    default:
        return false;
    }
}

// Type 1 states a stem from the side bearing point; Type 2 from the origin.
void Type1Interpreter::AddStem(bool horizontal, int64_t edge, int64_t width)
{
    const Stem stem{horizontal, edge + (horizontal ? m_bearing.y : m_bearing.x), width};
    const auto [it, added] = m_stemIds.emplace(stem, static_cast<int>(m_stems.size()));
    if (added)
        m_stems.push_back(stem);
    if (std::find(m_hints.begin(), m_hints.end(), it->second) == m_hints.end())
        m_hints.push_back(it->second);
    m_hintsChanged = true;
}

// A drawing piece, after the hints in force when they changed since the last one. Moves in a
// row make one.
void Type1Interpreter::Draw(Piece::Kind kind, std::vector<Point> points)
{
    if (m_hintsChanged) {
        m_pieces.push_back(Piece{Piece::Mask, {}, 0, m_hints});
        m_hintsChanged = false;
    }
    if (kind == Piece::Move && !m_pieces.empty() && m_pieces.back().kind == Piece::Move) {
        m_pieces.back().points = points;
        return;
    }
    m_pieces.push_back(Piece{kind, std::move(points), 0, {}});
}

// Writes the pieces as Type 2 operators.

}  // namespace orvend::engine::optimize
