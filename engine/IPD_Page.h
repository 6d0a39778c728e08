#pragma once
// One page of an engine document.
#include "engine/EngineTypes.h"

class IPD_AnnotList;
class IPD_Matrix;
class IPD_TextPage;

// Handed out by IPD_Document::GetPage; released with Release before its document.
class IPD_Page {
public:
    virtual void Release() = 0;

    // The page's identity while the document is open: its page object's number, unchanged when
    // other pages are inserted, deleted or moved and when the document is saved.
    virtual int GetHandle() = 0;

    // Size of the visible area (crop box within media box) in points, rotation not applied.
    virtual float GetWidth() = 0;
    virtual float GetHeight() = 0;

    // The page's own rotation in quarter turns clockwise, 0 to 3.
    virtual int GetRotation() = 0;

    // The media box in page space.
    virtual FloatRect GetPageBox() = 0;

    // The crop box in page space; an empty rectangle when the page has none.
    virtual FloatRect GetCropBox() = 0;

    // The page's UserUnit (1.0 when it has none).
    virtual float GetUserUnit() = 0;

    // Sets out to the page-to-device matrix that maps the visible area, turned by the page's
    // rotation plus rotation quarter turns, onto the pixel rectangle left, top, width, height
    // (y growing downwards). Returns 0 on success.
    virtual int GetDisplayMatrix(IPD_Matrix* out, int left, int top, int width, int height, int rotation) = 0;

    // Interprets the page content so that rendering and text extraction can use it.
    // Returns 0 on success, PD_OVER_BOUND when the page went over its time or memory bound
    // (PDSDK_SetWorkBounds; the page stays unparsed), PD_ERROR otherwise.
    virtual int Parse() = 0;
    virtual int IsParsed() = 0;

    // Takes up edits made to the page's objects and annotations: appearance streams are
    // brought up to date and the parsed content is dropped, to be parsed again on use.
    // Returns 0 on success.
    virtual int UpdateContent() = 0;

    // A new text page of this page, extracted on its Load (from the parsed content when the
    // page is parsed); released by the caller. Null when the page is closed.
    virtual IPD_TextPage* GetTextPage() = 0;

    // The page's annotations; owned by the page (the same list on every call), null when the
    // page is closed.
    virtual IPD_AnnotList* GetAnnotList() = 0;

protected:
    virtual ~IPD_Page() = default;
};
