/*
 * Turns the stems and path pieces an interpreter recorded into the bytes of a Type 2 charstring.
 * Write declares the stems first, which also fixes each stem's bit in a hintmask, then walks the
 * pieces and turns absolute points into offsets from the current point. Lines and curves gather in
 * a pending run, which is flushed before another kind of operator is written, so the drawing order
 * is kept. Nothing resets the members, so one object serves one call of Write.
 */
#include "engine/optimize/Type2Writer.h"

#include <algorithm>
#include <tuple>

#include "engine/optimize/CffWriter.h"

namespace orvend::engine::optimize {
namespace {

constexpr int64_t kType2One = Type1Interpreter::kOne;
constexpr size_t kMaxStems = 96;  // what a Type 2 hintmask can address
constexpr size_t kMaxArgs = 24;  // per merged Type 2 operator (readers take 48)
constexpr int64_t kLargest = 32767 * kType2One;  // what a Type 2 number holds

}  // namespace

void Type2Writer::Op(std::vector<int64_t> args, int op, bool clears)
{
        // Type 2 reads the width as an extra first argument of the first operator that clears the
        // stack, so the place is noted before that operator's arguments are written.
        if (clears && !m_widthPlaced) {
        m_widthAt = m_code.size();
        m_widthPlaced = true;
    }
    for (int64_t arg : args) {
        // A number out of range does not stop the writing; it is remembered, and Write returns
        // false at the end.
        m_fits = m_fits && arg >= -kLargest && arg <= kLargest;
        m_code += Number(arg);
    }
    // Codes from 32 up stand for two-byte operators: 67 is written as 12 35, which is flex.
    if (op >= 32)
        m_code += {'\x0c', static_cast<char>(op - 32)};
    else
        m_code += static_cast<char>(op);
}

// Lines and curves in a row go under one operator.
void Type2Writer::Flush()
{
    if (m_runOp != 0)
        Op(m_run, m_runOp);
    m_run.clear();
    m_runOp = 0;
}

bool Type2Writer::Masked() const
{
    // One mask alone means the hints never change within the glyph, so plain hstem/vstem do and no
    // hintmask is written.
    int masks = 0;
    for (const Piece& piece : m_drawn.Pieces())
        masks += piece.kind == Piece::Mask;
    return masks > 1;
}

std::string Type2Writer::Mask(const std::vector<int>& ids) const
{
    std::string bytes((m_order.size() + 7) / 8, '\0');
    for (int id : ids) {
        // Needs m_order, so Stems must have run. The first stem is the highest bit: place 9 sets
        // 0x40 in the second byte.
        const int bit = m_order[static_cast<size_t>(id)];
        bytes[static_cast<size_t>(bit / 8)] = static_cast<char>(bytes[static_cast<size_t>(bit / 8)] | (0x80 >> (bit % 8)));
    }
    return bytes;
}

// Horizontal stems, then vertical ones, each kind from the lowest edge up, each edge stated from
// the previous stem's far edge.
void Type2Writer::Stems()
{
    std::vector<int> ids(m_drawn.Stems().size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<int>(i);
    std::sort(ids.begin(), ids.end(), [&](int a, int b) {
        const Stem& s = m_drawn.Stems()[static_cast<size_t>(a)];
        const Stem& t = m_drawn.Stems()[static_cast<size_t>(b)];
        // false sorts before true, so negating horizontal puts the horizontal stems first.
        return std::make_tuple(!s.horizontal, s.edge, s.width) < std::make_tuple(!t.horizontal, t.edge, t.width);
    });
    m_order.assign(ids.size(), 0);
    const bool masked = Masked();
    for (bool horizontal : {true, false}) {
        std::vector<int64_t> args;
        int64_t last = 0;
        for (size_t place = 0; place < ids.size(); ++place) {
            const Stem& stem = m_drawn.Stems()[static_cast<size_t>(ids[place])];
            m_order[static_cast<size_t>(ids[place])] = static_cast<int>(place);
            if (stem.horizontal != horizontal)
                continue;
            // Stems at 100 and 400, 50 and 60 wide, give 100 50 250 60.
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
void Type2Writer::Segment(bool curve, const std::vector<int64_t>& d)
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
        // The two offsets known to be zero are left out, so a curve takes four numbers instead of
        // six.
        args = horizontal ? std::vector<int64_t>{d[0], d[2], d[3], d[5]} : std::vector<int64_t>{d[1], d[2], d[3], d[4]};
    }
    const bool alternating = op != 5 && op != 8;
    // A run keeps the operator of its first segment, and readers switch direction by themselves
    // after each one. Two horizontal lines in a row therefore cannot share an hlineto.
    const bool sameFamily = alternating ? (m_runOp == (curve ? 30 : 6) || m_runOp == (curve ? 31 : 7)) &&
                                              m_nextHorizontal == horizontal
                                        : m_runOp == op;
    // Four rrcurveto curves fill the 24 arguments; a fifth starts a new operator.
    if (!sameFamily || m_run.size() + args.size() > kMaxArgs) {
        Flush();
        m_runOp = op;
    }
    m_run.insert(m_run.end(), args.begin(), args.end());
    m_nextHorizontal = !horizontal;
}

bool Type2Writer::Write(std::string* code, size_t* widthAt)
{
    if (m_drawn.Stems().size() > kMaxStems)
        return false;
    Stems();
    const bool masked = Masked();
    for (const Piece& piece : m_drawn.Pieces()) {
        std::vector<int64_t> d;
        for (const Point& p : piece.points) {
            // Each point is relative to the one before it, control points included, not to the
            // start of the piece.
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
                m_code += Mask(piece.stems);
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
    // In a glyph without stems or path this is the first operator, so the width goes before it.
    Op({}, 14);
    *code = m_code;
    *widthAt = m_widthAt;
    // The outputs are filled in either case; on false they must not be used.
    return m_fits;
}

std::string Type2Writer::Number(int64_t fixed)
{
    if (fixed % kType2One != 0) {
        // One half is 32768 and becomes ff 00 00 80 00, high byte first.
        const auto n = static_cast<uint32_t>(static_cast<int32_t>(fixed));
        return {'\xff', static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
    }
    // Whole numbers up to 16 bits are written as a DICT writes them.
    return CffWriter::DictInteger(static_cast<long>(fixed / kType2One));
}

}  // namespace orvend::engine::optimize
