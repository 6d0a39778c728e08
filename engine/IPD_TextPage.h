#pragma once
// The text of one page: its characters, their boxes, ranges and find.
#include "engine/EngineTypes.h"

// Flags of IPD_TextPage::FindStart.
enum PD_FindFlags : int {
    PD_FIND_MATCH_CASE = 0x1,
    PD_FIND_WHOLE_WORDS = 0x2,
};

// Handed out by IPD_Page::GetTextPage and released with Release (it may outlive its page).
// Nothing is read until Load. Characters are numbered from 0 in reading order; between two
// lines stands one line-end character, which reads as "\r\n", has a zero-width box at the end
// of its line and is never found at a point. Rectangles and points are in page space
// (y up). Returned strings are UTF-8 and stay valid until the next call that returns a string.
class IPD_TextPage {
public:
    virtual void Release() = 0;

    // Extracts the page's text (its content, without annotations). Returns 0 on success; a
    // page that cannot be read loads as a page without characters and answers PD_ERROR, one
    // whose extraction went over its time or memory bound (PDSDK_SetWorkBounds) likewise with
    // PD_OVER_BOUND. Later calls answer the same without extracting again.
    virtual int Load() = 0;
    virtual int IsLoaded() = 0;

    virtual int CountChars() = 0;

    // The text of the characters first..last, both included, in either order; null when
    // either index lies outside the page's characters.
    virtual const char* GetTextRange(int first, int last) = 0;
    // count characters from start (fewer at the end of the page); null when start lies
    // outside the page's characters or count is below 1.
    virtual const char* GetText(int start, int count) = 0;

    // The box of a character as its upper-left and lower-right corners. Returns 0, or
    // PD_ERROR (corners untouched) for an index outside the page's characters.
    virtual int GetCharBox(int index, PointF* upperLeft, PointF* lowerRight) = 0;
    // The unit vector along the baseline of the character's line, in page space: (1, 0) for
    // text read left to right on the unrotated page, (0, 1) for text running up it. Returns 0,
    // or PD_ERROR (direction untouched) for an index outside the page's characters.
    virtual int GetCharDirection(int index, PointF* direction) = 0;

    // The character whose box holds the point, else the nearest one whose box lies within
    // xTolerance horizontally and yTolerance vertically of it; -1 when there is none. A point
    // on the edge between two characters belongs to the one that begins there.
    virtual int GetCharIndexAtPos(const PointF& point, float xTolerance, float yTolerance) = 0;

    // Word ends around a character: direction < 0 gives the word's first character, direction
    // > 0 the index just after its last one. A space or punctuation mark is a word of its own,
    // as is each Chinese character. -1 for an index outside the page's characters.
    virtual int GetWordBoundary(int index, int direction) = 0;

    // One rectangle for each line that the characters first..last (either order) touch:
    // the bounding box of those characters within the line. GetRangeRect reads them by index
    // after CountRangeRects and answers PD_ERROR for an index out of range.
    virtual int CountRangeRects(int first, int last) = 0;
    virtual int GetRangeRect(int index, FloatRect* out) = 0;

    // Sets up a find of pattern (UTF-8) with PD_FindFlags. start 0 begins at the top of the
    // page, -1 at its end (for FindPrev), any other index just before that character.
    // Returns 1 when the page holds a match, 0 when it holds none, PD_ERROR for an empty
    // pattern or a page not loaded.
    virtual int FindStart(const char* pattern, int flags, int start) = 0;
    // Makes the next match current: 1, or -1 when there is none after the current place (the
    // place is then past the last match, so FindPrev gives the last one).
    virtual int FindNext() = 0;
    // Makes the previous match current: 1, or 0 when there is none before the current place.
    virtual int FindPrev() = 0;
    // First character of the current match; -1 when no match is current.
    virtual int GetMatchIndex() = 0;
    // The current match's rectangles, one for each line it touches; 0 when none is current.
    virtual int CountMatchRects() = 0;
    virtual int GetMatchRect(int index, FloatRect* out) = 0;

protected:
    virtual ~IPD_TextPage() = default;
};
