#pragma once
// One page of an engine document.
#include "engine/EngineTypes.h"

class IPD_AnnotList;
class IPD_Matrix;
class IPD_PageObject;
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

    // The page's content as objects (engine/IPD_PageObject.h), read on first use; index order
    // is painting order (the last is on top). Edits are written into the page's content at once.
    virtual int CountObjects() = 0;
    virtual IPD_PageObject* GetObject(int index) = 0;  // null out of range
    virtual int IndexOfObject(IPD_PageObject* object) = 0;  // -1 when not on this page
    // Puts a free object (the page then owns it), or one removed from this page, at index
    // (clamped to 0 … count). PD_ERROR for an object on a page or another page's object.
    virtual int InsertObject(int index, IPD_PageObject* object) = 0;
    // The object leaves the page; its pointer stays valid until the page is released.
    virtual int RemoveObject(IPD_PageObject* object) = 0;
    virtual int MoveObjectTo(IPD_PageObject* object, int index) = 0;
    virtual int MoveObjectToBack(IPD_PageObject* object) = 0;  // to index 0
    virtual int MoveObjectToFront(IPD_PageObject* object) = 0;  // to index count - 1
    // A new image object on top, showing the image file at path on the rectangle left, bottom,
    // width × height; opacity 0 … 255 (255 opaque). Null when the file is no readable image.
    virtual IPD_PageObject* AddImageObject(const char* path, float left, float bottom, float width, float height,
                                           float opacity) = 0;
    // A new image object showing the image file in the old one's place, state and id; the old
    // object leaves the page. Null (nothing changed) when the file is no readable image.
    virtual IPD_PageObject* ReplaceImage(IPD_PageObject* object, const char* path) = 0;
    // The topmost image or path object whose bounds hold the point (edges included), or null.
    virtual IPD_PageObject* FindObjectAt(const PointF& point) = 0;
    // An id no object of this page has had (for IPD_PageObject::SetId).
    virtual int NewObjectId() = 0;
    // PD_ContentStatus: whether the objects may be edited, and if not, why.
    virtual int GetObjectsStatus() = 0;

protected:
    virtual ~IPD_Page() = default;
};
