#pragma once
// One paragraph of a page's text, as the logical-structure analyser found it.
#include "engine/EngineTypes.h"

// Belongs to the analyser that handed it out (no Release); valid until that analyser analyses
// again or is released. Positions count the paragraph's own characters from 0 to
// CountChars() - 1, line ends between its lines included; position p is the text page's
// character GetFirstCharIndex() + p for a text page of the same page. Points are in page
// space; strings are UTF-8 and stay valid until the next call that returns a string.
class IPD_Paragraph {
public:
    // The four corners lower-left, lower-right, upper-right, upper-left (x, y pairs).
    virtual void GetQuad(float quad[8]) = 0;
    // The direction of its lines in quarter turns counter-clockwise from left-to-right
    // horizontal text: 0 for ordinary text, 1 for lines running upwards, and so on.
    virtual int GetOrientation() = 0;

    virtual int CountChars() = 0;
    virtual int CountLines() = 0;
    virtual int GetFirstCharIndex() = 0;

    // The text of positions from..to, both included, in either order ("\r\n" at line ends);
    // null when either lies outside the paragraph.
    virtual const char* GetText(int from, int to) = 0;

    // The character at a point: the one in the nearest line whose box holds it, else the
    // nearest along that line; -1 for a null point or an empty paragraph. The two names are
    // the same question as different callers ask it.
    virtual int GetCharIndexAtPoint(const PointF* point) = 0;
    virtual int IndexAtPoint(const PointF* point) = 0;
    // The caret position at a point: before the character whose first half the point is
    // over, after the line's last character beyond it; -1 for a null point or an empty
    // paragraph.
    virtual int PositionAtPoint(const PointF* point) = 0;

    // The box of the character at position as its upper-left and lower-right corners.
    // Returns 0, or PD_ERROR (points untouched) for a position outside the paragraph.
    virtual int GetCharPosition(int position, PointF* upperLeft, PointF* lowerRight) = 0;

    // On entry *first and *last are the first and last line to take (clamped to the
    // paragraph's lines); on return they are the first and last position of those lines.
    // Returns 1, or 0 (values untouched) when position lies outside those lines.
    virtual int GetParagraphRange(int position, int* first, int* last) = 0;
    // The sentence holding position: it ends after . ! ? (followed by white space, a closing
    // quote or bracket, or the paragraph's end), after 。！？, or at the paragraph's end, and
    // begins after the previous sentence's trailing white space. Returns 1, or 0 (values
    // untouched) for a position outside the paragraph.
    virtual int GetSentenceRange(int position, int* first, int* last) = 0;

protected:
    virtual ~IPD_Paragraph() = default;
};
