#pragma once
// Page-structure edits of one engine document: move, insert, extract, delete, replace, rotate
// and set page boxes. Page indexes are zero-based. Pages that an operation does not touch keep
// their handles (IPD_Page::GetHandle), and pages moved within the document keep theirs too.
#include "engine/EngineTypes.h"

class IPD_Document;

// Handed out by IPD_Document::GetPageOrganizer and released with Release right after use, before
// the document. Every operation returns 0 on success and PD_ERROR for bad arguments or a closed
// document, in which case the document is left as it was.
class IPD_PageOrganizer {
public:
    virtual void Release() = 0;

    // Moves the listed pages (count indexes, no repetitions) so that they stand, in list order,
    // right before the page that is now at index position (position = page count: at the end).
    // When that page is itself listed, the first unlisted page after it is the anchor.
    virtual int MovePages(int position, const int* pages, int count) = 0;

    // Copies the listed pages of source (in list order, repetitions allowed) into this document
    // at index position (0 … page count). Content, resources and annotations come along; source
    // may be this document itself (the copies are new pages).
    virtual int InsertPages(int position, IPD_Document* source, const int* pages, int count) = 0;

    // Appends copies of the listed pages of this document to target (a different document).
    virtual int ExtractPages(const int* pages, int count, IPD_Document* target) = 0;

    // Removes count pages from first on.
    virtual int DeletePages(int first, int count) = 0;

    // Replaces the pages position … position + sourceCount − 1 by copies of the listed pages of
    // source. The replaced pages keep their handles; their whole content, boxes and annotations
    // become the source pages'. count must equal sourceCount.
    virtual int ReplacePages(int position, int count, IPD_Document* source, const int* pages, int sourceCount) = 0;

    // Sets the page's /Rotate to rotation quarter turns clockwise (any integer, taken modulo 4).
    virtual int SetPageRotation(int page, int rotation) = 0;

    // Sets the page's crop box (page space). An empty or inverted rectangle is refused.
    virtual int SetCropBox(int page, const FloatRect& box) = 0;

    // Sets the page's media box (page space). An empty or inverted rectangle is refused.
    virtual int SetPageBox9(int page, const FloatRect& box) = 0;

    // Draws page sourcePage of source (another document) over the page's content, its visible box
    // stretched over the page's visible box as each shows (turned with its /Rotate): a text layer
    // read from a picture of the page as it shows lands on the words it was read from. The page
    // keeps its own content as it is.
    virtual int OverlayPage(int page, IPD_Document* source, int sourcePage) = 0;

protected:
    virtual ~IPD_PageOrganizer() = default;
};
