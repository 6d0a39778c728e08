#pragma once
// The text a page's filled-in form fields show, for converters that write the page's text
// elsewhere (PDF to Word, PDF to text): the values live in the fields' appearances, not in the
// page's content, so the page's text does not hold them.
#include <string>
#include <vector>

#include "engine/EngineTypes.h"

class IPD_Page;

struct PD_ShownLine {
    std::string text;  // UTF-8
    FloatRect box;  // page space (points, y up)
    float size = 0;  // the font size it is shown in, points
};

// The lines that the page's text fields and choice lists show, as their appearances draw them
// (hidden fields and fields that do not show on screen left out), field by field in the order of
// the page's fields, each field's lines from the top. Where the form asks readers to make its
// appearances (/NeedAppearances) and a field's appearance shows no text, its value's lines, set
// in the field as readers set them. Returns 0, or PD_ERROR when the page cannot
// be read (lines stays empty).
int PDSDK_PageFieldTexts(IPD_Page* page, std::vector<PD_ShownLine>& lines);
