#pragma once
// Internal to the engine: runs a Type 1 charstring (decrypted) as a reader does and keeps what
// it draws, in absolute coordinates and 16.16 fixed point (readers compute so; `div` rounds as
// FreeType's does). Subroutine calls are followed (ten deep at most); the standard OtherSubrs
// are understood: 1 and 2 collect flex points, 0 ends the flex, 3 starts a new set of hints.
// hsbw/sbw give the advance and the side bearing point the path starts at; hstem3/vstem3 give
// three stems; closepath ends a contour without moving. An accented glyph (seac) is drawn as its
// two parts are, the accent under hints of its own.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvend::engine::optimize {

class Type1Interpreter {
public:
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
        int64_t edge = 0, width = 0;  // from the origin
        bool operator<(const Stem& o) const;
    };

    static constexpr int64_t kOne = 65536;
    // Points stay within this, so that every step between two fits Type 2's 16-bit numbers.
    static constexpr int64_t kFarthest = 16383 * kOne;

    // glyphs: the font's charstrings by name, for the parts of accented glyphs.
    Type1Interpreter(const std::vector<std::string>& subrs, const std::map<std::string, std::string>& glyphs);

    // False when the charstring does something readers would not draw from, or that has no
    // Type 2 form here (another OtherSubr, a misused stack or subroutine, a point too far).
    bool Run(const std::string& code);

    const std::vector<Piece>& Pieces() const { return m_pieces; }
    const std::vector<Stem>& Stems() const { return m_stems; }
    int64_t Width() const { return m_width; }

private:
    bool Run(const std::string& code, int depth);
    bool Operator(int op, int depth);
    bool OtherSubr();
    bool Compose(int depth);
    bool Path(int op);
    void AddStem(bool horizontal, int64_t edge, int64_t width);
    void Draw(Piece::Kind kind, std::vector<Point> points);
    // Whether the stack holds n operands; Arg(i) is then the i-th of the top n.
    bool Pop(size_t n);
    int64_t Arg(size_t i) const { return m_stack[m_base + i]; }
    bool InRange() const;

    const std::vector<std::string>& m_subrs;
    const std::map<std::string, std::string>& m_glyphs;
    std::vector<Piece> m_pieces;
    std::vector<Stem> m_stems;
    int64_t m_width = 0, m_sideBearing = 0;
    bool m_ended = false, m_haveWidth = false;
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

}  // namespace orvend::engine::optimize
