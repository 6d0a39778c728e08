#pragma once
// Markups made from a page's text selection: highlight, underline, squiggly and strike-out
// annotations whose quads cover the selected text line by line, with their popup annotation and
// their undo record.
#include <vector>

#include "engine/EngineTypes.h"

class IHost;
class IPage;
class IPD_Annot;
class IPD_TextPage;

class CSelectTextMarkup {
public:
    // Makes a markup of the kind over the page's selection; null when the page has no text,
    // annotation list or selection, or the engine makes no annotation. The document is marked
    // modified and an undo record is added, whichever page of the document it is on.
    static IPD_Annot* Make(IPage* page, int kind);

    // Lets the handler of the markup's kind select it.
    static void SelectWithHandler(IHost* host, IPage* page, IPD_Annot* annot);

    // One rectangle per text line covering the characters from … to: the range rectangles are
    // joined until one lies lower than half its height below the box so far, or starts left of
    // the box's right edge minus 2.
    static std::vector<FloatRect> CollectLineRects(IPD_TextPage* textPage, int from, int to);

    // The four quad points of each line: upper left, upper right, lower left, lower right.
    static std::vector<PointF> QuadPoints(const std::vector<FloatRect>& lines);

    // The colour markups of the kind start with (0x00BBGGRR).
    static int DefaultColor(int kind);
};
