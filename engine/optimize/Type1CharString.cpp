#include "engine/optimize/Type1CharString.h"

#include <mupdf/fitz.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace orvend::engine::optimize {
namespace {

constexpr int64_t kOne = 65536;
constexpr int kMaxDepth = 10;  // subroutine nesting, as readers allow
constexpr size_t kMaxStems = 96;  // what a Type 2 hintmask can address
constexpr size_t kMaxArgs = 24;  // per merged Type 2 operator (readers take 48)
// Points stay within this, so that every step between two fits Type 2's 16-bit numbers.
constexpr int64_t kFarthest = 16383 * kOne;

// Type 1 operators (12 x is 32 + x here).
enum Op {
    kHstem = 1, kVstem = 3, kVmoveto = 4, kRlineto = 5, kHlineto = 6, kVlineto = 7, kRrcurveto = 8,
    kClosepath = 9, kCallsubr = 10, kReturn = 11, kHsbw = 13, kEndchar = 14, kRmoveto = 21, kHmoveto = 22,
    kVhcurveto = 30, kHvcurveto = 31,
    kDotsection = 32 + 0, kVstem3 = 32 + 1, kHstem3 = 32 + 2, kSeac = 32 + 6, kSbw = 32 + 7, kDiv = 32 + 12,
    kCallOtherSubr = 32 + 16, kPop = 32 + 17, kSetCurrentPoint = 32 + 33,
};

struct Point {
    int64_t x = 0, y = 0;
};

// A piece of the path, in absolute coordinates, or a change of the hints in force.
struct Piece {
    enum Kind { Move, Line, Curve, Flex, Mask } kind = Move;
    std::vector<Point> points;  // 1 (move, line), 3 (curve) or 6 (flex)
    int64_t depth = 0;  // flex: the height below which it may be drawn flat
    std::vector<int> stems;  // mask: the stems in force
};

struct Stem {
    bool horizontal = true;
    int64_t edge = 0, width = 0;
    bool operator<(const Stem& o) const { return std::tie(horizontal, edge, width) < std::tie(o.horizontal, o.edge, o.width); }
};

// Runs a Type 1 charstring and keeps what it draws.
class Machine {
public:
    Machine(const std::vector<std::string>& subrs, const std::map<std::string, std::string>& glyphs)
        : m_subrs(subrs), m_glyphs(glyphs)
    {
    }

    bool Run(const std::string& code, int depth);

    std::vector<Piece> pieces;
    std::vector<Stem> stems;
    int64_t width = 0, sideBearing = 0;
    bool ended = false, haveWidth = false;

private:
    bool Operator(int op, int depth);
    bool OtherSubr();
    bool Compose(int depth);
    bool Path(int op);
    void AddStem(bool horizontal, int64_t edge, int64_t width);
    void Draw(Piece::Kind kind, std::vector<Point> points);
    // Whether the stack holds n operands; Arg(i) is then the i-th of the top n.
    bool Pop(size_t n)
    {
        m_base = m_stack.size() >= n ? m_stack.size() - n : 0;
        return m_stack.size() >= n;
    }
    int64_t Arg(size_t i) const { return m_stack[m_base + i]; }
    bool InRange() const { return std::abs(m_at.x) <= kFarthest && std::abs(m_at.y) <= kFarthest; }

    const std::vector<std::string>& m_subrs;
    const std::map<std::string, std::string>& m_glyphs;
    Point m_offset;  // where the part of an accented glyph being drawn goes
    bool m_composing = false;
    std::vector<int64_t> m_stack, m_ps;
    size_t m_base = 0;
    Point m_at, m_bearing, m_flexStart;
    bool m_open = false, m_hintsChanged = false, m_flexing = false;
    std::vector<Point> m_flex;
    std::vector<int> m_hints;  // stems in force
    std::map<Stem, int> m_stemIds;
};

bool Machine::Run(const std::string& code, int depth)
{
    if (depth > kMaxDepth)
        return false;
    for (size_t i = 0; i < code.size() && !ended; ++i) {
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

bool Machine::Operator(int op, int depth)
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
            sideBearing = m_bearing.x;
            width = Arg(full ? 2 : 1);
            haveWidth = true;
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
        ended = true;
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
bool Machine::Compose(int depth)
{
    const int64_t codes[2] = {Arg(3) / kOne, Arg(4) / kOne};
    const Point accentAt{Arg(1) - Arg(0) + sideBearing, Arg(2)};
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
        m_open = ended = false;
        if (part == 1) {
            m_hints.clear();
            m_hintsChanged = true;
        }
        if (!Run(*parts[part], depth + 1) || !ended)
            return false;
    }
    return true;
}

// The standard OtherSubrs: 0 ends a flex, 1 starts one, 2 adds a point to it, 3 replaces the
// hints. Others (counter control, multiple master) have no Type 2 form here.
bool Machine::OtherSubr()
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
        pieces.back().depth = args[0];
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

bool Machine::Path(int op)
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
void Machine::AddStem(bool horizontal, int64_t edge, int64_t width)
{
    const Stem stem{horizontal, edge + (horizontal ? m_bearing.y : m_bearing.x), width};
    const auto [it, added] = m_stemIds.emplace(stem, static_cast<int>(stems.size()));
    if (added)
        stems.push_back(stem);
    if (std::find(m_hints.begin(), m_hints.end(), it->second) == m_hints.end())
        m_hints.push_back(it->second);
    m_hintsChanged = true;
}

// A drawing piece, after the hints in force when they changed since the last one. Moves in a
// row make one.
void Machine::Draw(Piece::Kind kind, std::vector<Point> points)
{
    if (m_hintsChanged) {
        pieces.push_back(Piece{Piece::Mask, {}, 0, m_hints});
        m_hintsChanged = false;
    }
    if (kind == Piece::Move && !pieces.empty() && pieces.back().kind == Piece::Move) {
        pieces.back().points = points;
        return;
    }
    pieces.push_back(Piece{kind, std::move(points), 0, {}});
}

// Writes the pieces as Type 2 operators.
class Writer {
public:
    Writer(const Machine& machine, Type1CharString::Type2* out) : m_machine(machine), m_out(out) {}
    bool Write();

private:
    void Stems();
    void Op(std::vector<int64_t> args, int op, bool clears = true);
    void Flush();
    void Segment(bool curve, const std::vector<int64_t>& d);
    std::string Mask(const std::vector<int>& ids) const;
    bool Masked() const;

    const Machine& m_machine;
    Type1CharString::Type2* m_out;
    std::vector<int> m_order;  // stem id → place in the declared order
    Point m_at;
    std::vector<int64_t> m_run;  // arguments of the operator being merged
    int m_runOp = 0;
    bool m_nextHorizontal = false;  // in an alternating run: whether the next segment starts horizontally
    bool m_widthPlaced = false;
};

void Writer::Op(std::vector<int64_t> args, int op, bool clears)
{
    std::string& code = m_out->code;
    if (clears && !m_widthPlaced) {
        m_out->widthAt = code.size();
        m_widthPlaced = true;
    }
    for (int64_t arg : args)
        code += Type1CharString::Number(arg);
    if (op >= 32)
        code += {'\x0c', static_cast<char>(op - 32)};
    else
        code += static_cast<char>(op);
}

// Lines and curves in a row go under one operator.
void Writer::Flush()
{
    if (m_runOp != 0)
        Op(m_run, m_runOp);
    m_run.clear();
    m_runOp = 0;
}

bool Writer::Masked() const
{
    int masks = 0;
    for (const Piece& piece : m_machine.pieces)
        masks += piece.kind == Piece::Mask;
    return masks > 1;
}

std::string Writer::Mask(const std::vector<int>& ids) const
{
    std::string bytes((m_order.size() + 7) / 8, '\0');
    for (int id : ids) {
        const int bit = m_order[static_cast<size_t>(id)];
        bytes[static_cast<size_t>(bit / 8)] = static_cast<char>(bytes[static_cast<size_t>(bit / 8)] | (0x80 >> (bit % 8)));
    }
    return bytes;
}

// Horizontal stems, then vertical ones, each kind from the lowest edge up, each edge stated from
// the previous stem's far edge.
void Writer::Stems()
{
    std::vector<int> ids(m_machine.stems.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<int>(i);
    std::sort(ids.begin(), ids.end(), [&](int a, int b) {
        const Stem& s = m_machine.stems[static_cast<size_t>(a)];
        const Stem& t = m_machine.stems[static_cast<size_t>(b)];
        return std::make_tuple(!s.horizontal, s.edge, s.width) < std::make_tuple(!t.horizontal, t.edge, t.width);
    });
    m_order.assign(ids.size(), 0);
    const bool masked = Masked();
    for (bool horizontal : {true, false}) {
        std::vector<int64_t> args;
        int64_t last = 0;
        for (size_t place = 0; place < ids.size(); ++place) {
            const Stem& stem = m_machine.stems[static_cast<size_t>(ids[place])];
            m_order[static_cast<size_t>(ids[place])] = static_cast<int>(place);
            if (stem.horizontal != horizontal)
                continue;
            args.push_back(stem.edge - last);
            args.push_back(stem.width);
            last = stem.edge + stem.width;
        }
        if (!args.empty())
            Op(args, horizontal ? (masked ? 18 : 1) : (masked ? 23 : 3));
    }
}

// A line or curve in the shortest of Type 2's forms: one along the axes continues a run of
// hlineto/vlineto (hvcurveto/vhcurveto) that alternates direction; others go in runs of rlineto
// (rrcurveto).
void Writer::Segment(bool curve, const std::vector<int64_t>& d)
{
    int op = curve ? 8 : 5;
    std::vector<int64_t> args = d;
    bool horizontal = false;  // an axis-bound segment starting horizontally
    if (!curve && (d[0] == 0 || d[1] == 0)) {
        horizontal = d[1] == 0;
        op = horizontal ? 6 : 7;
        args = {horizontal ? d[0] : d[1]};
    } else if (curve && ((d[1] == 0 && d[4] == 0) || (d[0] == 0 && d[5] == 0))) {
        horizontal = d[1] == 0 && d[4] == 0;
        op = horizontal ? 31 : 30;
        args = horizontal ? std::vector<int64_t>{d[0], d[2], d[3], d[5]} : std::vector<int64_t>{d[1], d[2], d[3], d[4]};
    }
    const bool alternating = op != 5 && op != 8;
    const bool sameFamily = alternating ? (m_runOp == (curve ? 30 : 6) || m_runOp == (curve ? 31 : 7)) &&
                                              m_nextHorizontal == horizontal
                                        : m_runOp == op;
    if (!sameFamily || m_run.size() + args.size() > kMaxArgs) {
        Flush();
        m_runOp = op;
    }
    m_run.insert(m_run.end(), args.begin(), args.end());
    m_nextHorizontal = !horizontal;
}

bool Writer::Write()
{
    if (m_machine.stems.size() > kMaxStems)
        return false;
    Stems();
    const bool masked = Masked();
    for (const Piece& piece : m_machine.pieces) {
        std::vector<int64_t> d;
        for (const Point& p : piece.points) {
            d.insert(d.end(), {p.x - m_at.x, p.y - m_at.y});
            m_at = p;
        }
        if (piece.kind == Piece::Line || piece.kind == Piece::Curve) {
            Segment(piece.kind == Piece::Curve, d);
            continue;
        }
        Flush();
        if (piece.kind == Piece::Mask) {
            if (masked) {
                Op({}, 19);
                m_out->code += Mask(piece.stems);
            }
        } else if (piece.kind == Piece::Move) {
            if (d[0] == 0)
                Op({d[1]}, 4);
            else if (d[1] == 0)
                Op({d[0]}, 22);
            else
                Op(d, 21);
        } else {
            d.push_back(piece.depth);
            Op(d, 32 + 35);
        }
    }
    Flush();
    Op({}, 14);
    return true;
}

}  // namespace

bool Type1CharString::Convert(const std::string& charString, const std::vector<std::string>& subrs,
                              const std::map<std::string, std::string>& glyphs, Type2* out)
{
    Machine machine(subrs, glyphs);
    if (!machine.Run(charString, 0) || !machine.ended || !machine.haveWidth)
        return false;
    *out = Type2{};
    out->width = machine.width;
    return Writer(machine, out).Write();
}

std::string Type1CharString::Number(int64_t fixed)
{
    if (fixed % kOne != 0) {
        const auto n = static_cast<uint32_t>(static_cast<int32_t>(fixed));
        return {'\xff', static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
    }
    const int64_t v = fixed / kOne;
    if (v >= -107 && v <= 107)
        return std::string(1, static_cast<char>(v + 139));
    if (v >= 108 && v <= 1131)
        return {static_cast<char>((v - 108) / 256 + 247), static_cast<char>((v - 108) % 256)};
    if (v >= -1131 && v <= -108)
        return {static_cast<char>((-v - 108) / 256 + 251), static_cast<char>((-v - 108) % 256)};
    const auto n = static_cast<uint16_t>(static_cast<int16_t>(v));
    return {'\x1c', static_cast<char>(n >> 8), static_cast<char>(n)};
}

}  // namespace orvend::engine::optimize
