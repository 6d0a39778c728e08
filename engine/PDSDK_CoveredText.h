#pragma once
// The glyphs a page draws and then covers: a web page printed with its sticky header painted over
// the menu that scrolled under it, a scan laid over the text it was read into. Readers show the
// cover, not the glyphs; a converter that lays text out anew over its pictures and figures leaves
// those glyphs out.
#include <vector>

#include "engine/EngineTypes.h"

class IPD_Page;

// Lists the box (page space, points, y up) of each glyph the page fills or strokes and then
// covers whole with an opaque rectangle: a fill of a rectangle, or a picture without a mask or a
// colour key drawn upright, painted after it at full opacity (not in a group that blends or is
// transparent, nor under a soft mask), as far as its clip shows it. Returns 0, PD_ERROR when the
// content cannot be read, or PD_OVER_BOUND when reading it went over the page work bound
// (PDSDK_SetWorkBounds; the glyphs met before are listed).
int PDSDK_GetCoveredGlyphs(IPD_Page* page, std::vector<FloatRect>& covered);
