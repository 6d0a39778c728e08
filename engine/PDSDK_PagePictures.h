#pragma once
// The pictures a page's content draws, written to files for a converter that places them in
// another kind of document (PDF to Word).
#include <string>
#include <vector>

#include "engine/EngineTypes.h"

class IPD_Page;

struct PD_PagePicture {
    std::string path;  // the file written: a JPEG or a PNG, as its bytes say
    FloatRect placed;  // page space (points, y up): the rectangle the whole picture is drawn on
    FloatRect shown;  // the part of placed that shows: its clip and the page's visible box applied
    // Where the page paints it: how many paths, shadings and pictures its content paints before
    // (what a soft mask's own content draws not counted). Pictures and figures (PDSDK_PageDrawings.h)
    // of one page compare by it: the larger lies over the smaller where they meet. Annotations
    // come after all the content.
    int order = 0;
    // An annotation's appearance (a stamp, a note's icon, a button): drawn over the page's text.
    bool annotation = false;
};

// Writes each picture the page shows, in painting order: the images its content draws, those
// inside form XObjects too, and image masks in their colour; then each annotation it shows (a
// stamp, a note's icon, a button; not fields whose value is text, links or popups) drawn as a PNG with transparency of its
// area (pathStem + "annotation" + n + ".png", about 150 dots per inch), as readers draw it over the
// content. A picture stored as a plain JPEG is written with
// its own bytes (pathStem + n + ".jpg"), any other as a PNG (".png", with alpha where it has a
// mask, its soft mask kept as transparency; one painted half transparent, with that transparency); the same image drawn twice alike is written once and
// listed twice. A picture drawn turned, mirrored or skewed is written as the page shows it and
// listed on the rectangle around it. What a soft mask's own content draws is no picture.
// Pictures that show nothing (clipped away, beyond the visible box, less than a point on a side) are left out, and at most
// maxPictures are listed. Returns 0, PD_ERROR when the content cannot be read (pictures stays
// empty) or PD_OVER_BOUND when reading it went over the page work bound (PDSDK_SetWorkBounds;
// the pictures met before are listed).
// turns: the pictures are written turned that many quarter turns clockwise further, for a converter
// that lays the page out turned (their rectangles stay in page space).
int PDSDK_SavePagePictures(IPD_Page* page, const std::string& pathStem, int maxPictures,
                           std::vector<PD_PagePicture>& pictures, int turns = 0);
