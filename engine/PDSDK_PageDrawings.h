#pragma once
// The figures a page's content draws with paths and shadings (charts, boxes, header bars, rules),
// as pictures of their areas for a converter that places them in another kind of document
// (PDF to Word), beside the page's pictures (PDSDK_PagePictures.h) and text.
#include <string>
#include <vector>

#include "engine/PDSDK_PagePictures.h"

class IPD_Page;

// Paths filled or stroked and shadings that touch or lie within a few points of each other make
// one figure, unless a picture is painted over the figure between them: then the figure is parted
// there, its paths before the picture one figure under it and those after another over it. Each
// figure is drawn without the page's text and images, which a converter places itself, into a PNG
// with transparency (pathStem + n + ".png", about 150 dots per inch) and listed in page space
// (placed and shown alike), in painting order of their first paths (order: that path's). Left
// out: clip paths, white fills over bare paper (there they show nothing; a white fill over what
// the page painted before it covers that, as a poster's white panels cover its coloured ground),
// what a soft mask's own content draws, and figures under a point both ways; at most maxDrawings,
// the largest. Returns 0, PD_ERROR when the content cannot be read, or PD_OVER_BOUND when reading
// it went over the page work bound (PDSDK_SetWorkBounds).
// turns: as PDSDK_SavePagePictures's. asDrawings: each figure is written as an SVG drawing of its
// paths instead (pathStem + n + ".svg"), for a browser, which draws its lines sharp at any zoom.
int PDSDK_SavePageDrawings(IPD_Page* page, const std::string& pathStem, int maxDrawings,
                           std::vector<PD_PagePicture>& drawings, int turns = 0, bool asDrawings = false);
