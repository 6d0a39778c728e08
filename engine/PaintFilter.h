#pragma once
// Internal to the engine: pictures of an area of a page that show only some of what its content
// paints (a figure's paths, one picture as its clip shows it), for a converter that places them
// in another kind of document. What is painted is counted as PD_PagePicture::order counts it:
// every path filled or stroked, shading and picture, what a soft mask's own content draws not
// counted (and always drawn, as it makes the mask). Clips, groups, masks and tiles always pass,
// so that what is drawn is clipped and blended as on the page; text is never drawn.
#include <mupdf/fitz.h>

#include <string>

namespace orvend::engine {

// What is drawn: the paths and shadings painted from firstPath to lastPath (all when firstPath is
// -1), and the picture painted as picture (none when -1).
struct PaintPick {
    int firstPath = -1, lastPath = -1;
    int picture = -1;
};

// Draws what pick picks of the content list within area into a PNG with transparency (about 150
// dots per inch) at path; the list is run over run (MuPDF's page space), the whole page when what
// is picked is found by its count, turned as AreaPictureMatrix turns. False, and no file, when it
// could not.
bool SavePaintedArea(fz_context* ctx, fz_display_list* list, fz_rect area, fz_rect run, const PaintPick& pick,
                     const std::string& path, fz_cookie* cookie, int turns = 0);

// The same as a drawing (SVG) of the area in points, its paths kept as paths: a browser draws its
// lines and edges sharp at any zoom and prints them as lines, where a picture's are blurred and
// fade when it is shown smaller. A line thinner than a screen's pixel (0.75 point) is drawn that
// wide, as readers draw hairlines. False, and no file, when it could not.
bool SavePaintedDrawing(fz_context* ctx, fz_display_list* list, fz_rect area, fz_rect run, const PaintPick& pick,
                        const std::string& path, fz_cookie* cookie, int turns = 0);

}  // namespace orvend::engine
