#pragma once
// A presentation has one slide size, and an office suite's PDF import makes it the first page's:
// a later page of another size or orientation is placed at its own size on it, and what lies
// beyond the slide's edge is cut off. Such a slide's shapes are set in one group that shows the
// whole page, scaled to fit the slide and centred, its text still text, set smaller by as much,
// and its lines drawn thinner by as much.
#include <pugixml.hpp>

namespace SlideFit {

// The size of a slide or a page, in points.
struct Size {
    double width = 0, height = 0;
};

// The deck's slide size named by the package's presentation part; zero when it names none.
Size DeckSize(const pugi::xml_document& presentation);

// Fits the slide's shapes, placed by the import on a page of pageSize (its media box, turned as
// the page is shown: the import places a page's shapes from its media box's corner, not its crop
// box's), onto a slide of deckSize. Returns whether it changed the slide: a page of the deck's
// size, give or take a point, stays as it is.
bool FitPage(pugi::xml_document& slide, Size pageSize, Size deckSize);

} // namespace SlideFit
