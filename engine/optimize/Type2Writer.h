#pragma once
// Internal to the engine: what a Type 1 charstring drew (Type1Interpreter) written as a Type 2
// charstring. Stems are declared once, horizontal then vertical, each kind from its lowest edge
// and each edge stated from the previous stem's far edge; hstemhm/vstemhm and a hintmask at each
// change when the hints change within the glyph. The path goes in Type 2's short forms:
// h/vmoveto, runs of alternating hlineto/vlineto and hvcurveto/vhcurveto, runs of rlineto and
// rrcurveto, and the flex operator. The width is left out: the caller puts it where widthAt says
// when it is not the default width.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/optimize/Type1Interpreter.h"

namespace orvend::engine::optimize {

class Type2Writer {
public:
    explicit Type2Writer(const Type1Interpreter& drawn) : m_drawn(drawn) {}

    // False when there are more stems than a hintmask can address, or a number Type 2 cannot
    // hold (beyond ±32767).
    bool Write(std::string* code, size_t* widthAt);

    // A Type 2 number (16.16 fixed, within ±32767) as the charstring encodes it.
    static std::string Number(int64_t fixed);

private:
    using Piece = Type1Interpreter::Piece;
    using Point = Type1Interpreter::Point;
    using Stem = Type1Interpreter::Stem;

    void Stems();
    void Op(std::vector<int64_t> args, int op, bool clears = true);
    void Flush();
    void Segment(bool curve, const std::vector<int64_t>& d);
    std::string Mask(const std::vector<int>& ids) const;
    bool Masked() const;

    const Type1Interpreter& m_drawn;
    std::string m_code;
    size_t m_widthAt = 0;
    std::vector<int> m_order;  // stem id → place in the declared order
    Point m_at;
    std::vector<int64_t> m_run;  // arguments of the operator being merged
    int m_runOp = 0;
    bool m_nextHorizontal = false;  // in an alternating run: whether the next segment starts horizontally
    bool m_widthPlaced = false;
    bool m_fits = true;  // every number within what Type 2 numbers hold
};

}  // namespace orvend::engine::optimize
