#pragma once
// Internal to the engine: the space in which text reads upright on a page that /Rotate turns.
// A viewer turns such a page clockwise by its quarter turns, so text the page's producer set to
// read upright in that view runs sideways in page space. Its paragraph is read, laid out and
// edited in this frame, the page space turned the same way (about the origin, no scale), where it
// is upright; what it answers and writes goes back to page space. No turns: page space itself.
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/TextLayout.h"
#include "engine/fonts/PageTextReader.h"
#include "engine/fonts/TextFragment.h"

namespace orvend::engine {

class TurnedFrame {
public:
    TurnedFrame() = default;
    explicit TurnedFrame(int quarterTurns) : m_turns(((quarterTurns % 4) + 4) % 4) {}

    bool IsPageSpace() const { return m_turns == 0; }

    // Points and vectors (the frame turns about the origin, so both go the same way).
    PointF ToFrame(PointF p) const;
    PointF ToPage(PointF p) const;
    FloatRect ToPage(const FloatRect& r) const;

    // A page's text and the sources of its characters, seen in the frame.
    TextLayout Turn(const TextLayout& layout) const;
    std::vector<CharSource> Turn(const std::vector<CharSource>& sources) const;
    // Laid-out text of the frame, placed in page space.
    TextFragment ToPage(TextFragment fragment) const;

private:
    FloatRect ToFrame(const FloatRect& r) const;

    int m_turns = 0;
};

}  // namespace orvend::engine
