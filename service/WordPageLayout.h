#pragma once
// Lays the text pieces of one page out as a Word page of flowing paragraphs that keeps the
// page's length: the page's size, its text's margins, the gaps between pieces as space before
// paragraphs and their lines' distance as exact line spacing. Pieces of one line that stand side
// by side on the same line (the cells of a table row) become one line with tab stops at their
// places, so a table keeps its rows and its height; a piece of short lines beside other text (a
// table's column that was read as one piece) is taken line by line for that. Knows nothing of PDF: places are in points
// from the page's upper-left corner, y downwards.
#include "service/DocxWriter.h"

#include <vector>

namespace WordPageLayout {

struct Piece {
    float left = 0, top = 0, right = 0, bottom = 0;
    int lines = 1;
    float lineHeight = 0;  // distance from one line to the next (one line: its height)
    bool upright = true;  // read left to right as the page is shown
    int turns = 0;  // quarter turns of its lines counter-clockwise on the page as shown (0 when upright)
    std::vector<DocxWriter::Run> runs;  // lines joined
    std::vector<Piece> lineParts;  // a piece of several lines: each line as a piece, when known
    // A picture instead of text when its path is not empty (its size and place are the piece's
    // box); one under text lies behind the text at its place, any other takes its place in the flow.
    DocxWriter::Picture picture;
    // A figure drawn with paths (a rule, a box, a chart): behind the text at its place whether
    // text lies on it or not, so that it never takes room in the flow.
    bool drawing = false;
    // Where the page paints a picture or a figure: the larger lies over the smaller.
    int order = 0;
    // Drawn over the page's text at its place (an annotation: a stamp, a note's icon, a button):
    // in front of the text there, never in the flow.
    bool over = false;
};

// Whether text ends as a contents list's entry does: a leader (dots, spaced or not, or ellipses) to a
// page number in figures or roman numerals; leader and number are then the byte offsets where they
// begin (the leader with the spaces before it).
bool LeaderAt(const std::string& text, size_t& leader, size_t& number);

// pieces in reading order; the paragraphs follow it, a row of pieces taking the place of its
// first piece.
DocxWriter::Page Arrange(float width, float height, const std::vector<Piece>& pieces);

} // namespace WordPageLayout
