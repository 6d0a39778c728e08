#pragma once
// A page as a reader shows it (its /Rotate applied, y growing downwards, in points), for the
// converters that place what they read from a page in another kind of document.
#include "engine/EngineRef.h"
#include "engine/EngineTypes.h"
#include "engine/IPD_Matrix.h"

class IPD_Page;

namespace ShownPage {

// The page's size as shown (turned that many quarter turns clockwise further) and the mapping of
// page space onto it; null when the page has none.
EngineRef<IPD_Matrix> View(IPD_Page* page, float& width, float& height, int turns = 0);

// A rectangle on the page as shown: top above bottom, so top < bottom.
struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// A rectangle of page space on the page as shown.
Box Rect(const FloatRect& rect, const IPD_Matrix* view);

} // namespace ShownPage
