#pragma once
// The objects of a page's content: text, paths, images, shadings, form XObjects and marked
// points, in painting order, each with the graphics state it is painted with.
#include "engine/EngineTypes.h"

class IPD_Matrix;
class IPD_Page;
class IPD_XmlElement;
class IPD_ImageObject;

// What GetType answers.
enum PD_PageObjectType : int {
    PD_PAGEOBJ_TEXT = 1,  // one text-showing operation (its glyphs, font and text state)
    PD_PAGEOBJ_PATH = 2,  // one painted path
    PD_PAGEOBJ_IMAGE = 3,  // an image XObject or an inline image
    PD_PAGEOBJ_SHADING = 4,  // a shading painted with sh
    PD_PAGEOBJ_FORM = 5,  // a form XObject, as one whole
    PD_PAGEOBJ_MARK = 6,  // a marked-content point (MP, DP): paints nothing
};

// Why a page's objects cannot be edited (IPD_Page::GetObjectsStatus); 0 means they can.
enum PD_ContentStatus : int {
    PD_CONTENT_EDITABLE = 0,
    // The content stream could not be read through (broken syntax, missing data): writing the
    // objects back would drop what another reader might still show.
    PD_CONTENT_DAMAGED = 1,
    // More objects than the engine keeps for one page.
    PD_CONTENT_TOO_LARGE = 2,
    // The page is gone (document closed) or has no content the engine can reach.
    PD_CONTENT_UNAVAILABLE = 3,
    // Reading the content went over the time or memory bound of page work
    // (PDSDK_SetWorkBounds) or was stopped (IPD_Document::AbortPageWork).
    PD_CONTENT_OVER_BOUND = 4,
};

// An object of a page, or a free copy of one.
//
// Objects on a page belong to the page: GetObject hands out pointers that stay valid, even after
// the object was removed or the page's content was read again, until the page is released;
// Release does nothing for them. Clone and PDSDK_NewPageObjectFromXML hand out free objects that
// belong to the caller (Release frees them) until IPD_Page::InsertObject takes them. The text
// objects and underlines a paragraph writes (IPD_Paragraph.h) are the paragraph's: its next
// write takes them off the page and may reuse them for its new text.
// Every change to an object on a page is written into the page's content at once; a change the
// page cannot take (see IPD_Page::GetObjectsStatus) answers PD_ERROR and changes nothing.
// Geometry is in page space (points, y up).
class IPD_PageObject {
public:
    virtual void Release() = 0;

    virtual int GetType() = 0;
    // Non-zero for text objects.
    virtual int IsText() = 0;
    // This object as an image object, or null when it is not an image.
    virtual IPD_ImageObject* IsImage() = 0;
    // Non-zero for path objects.
    virtual int IsPath() = 0;

    // An id the caller gives the object (0: none). Ids are unique among a page's objects:
    // SetId answers PD_ERROR for an id another object of the same page has. The id stays with
    // the object when the page's content is written and read again (also after a save and
    // reload of the document), so undo steps find their object by id.
    virtual int GetId() = 0;
    virtual int SetId(int id) = 0;

    // The painted area: the object's own bounds cut by its clipping paths. An empty rectangle
    // for marked points. Returns 0, or PD_ERROR (out untouched) for a null out.
    virtual int GetBounds(FloatRect* out) = 0;

    // Applies the matrix to the object's geometry (after its current placement). Clipping
    // paths that only this object is painted through move with it; clipping shared with other
    // objects stays where it is.
    virtual int Transform(const IPD_Matrix* matrix) = 0;
    virtual int Translate(float dx, float dy) = 0;
    // Turns the object about the centre of its bounds; positive degrees turn counter-clockwise.
    virtual int Rotate(float degrees) = 0;

    // An independent free copy (same state, same id), or null when memory runs out.
    virtual IPD_PageObject* Clone() = 0;
    // Takes over everything of other (kind, geometry, state, picture, clipping) except the id.
    virtual int CopyFrom(IPD_PageObject* other) = 0;

    // An XML description of an image or path object for the edit clipboard; the picture of an
    // image is written to imagePath (which should lie in a folder only the caller can write)
    // and the XML names it by its file name alone. Null for other kinds or on failure.
    // PDSDK_NewPageObjectFromXML reads it back.
    virtual IPD_XmlElement* ExportXml(const char* imagePath) = 0;

protected:
    virtual ~IPD_PageObject() = default;
};

// An image object: an image XObject or an inline image (written back as an image XObject).
class IPD_ImageObject : public IPD_PageObject {
public:
    // Writes the picture as seen on the page (decode arrays, masks and soft masks applied) to
    // path: PNG for ".png", JPEG for ".jpg"/".jpeg" (an image stored as JPEG is written with its
    // own bytes), BMP for ".bmp", PNG for anything else. Returns 0 or PD_ERROR.
    virtual int SaveToFile(const char* path) = 0;
    // Places the picture (as the page shows it, crop included) on this rectangle.
    virtual int SetRect(float left, float bottom, float right, float top) = 0;
    // Crops the picture to this page rectangle (replacing an earlier crop); the crop moves with
    // the image afterwards. An empty rectangle answers PD_ERROR.
    virtual int SetClipRect(float left, float bottom, float right, float top) = 0;
    // The picture's size in pixels.
    virtual int GetPixelWidth() = 0;
    virtual int GetPixelHeight() = 0;
    // 1 when the picture is stored as a plain grey or RGB JPEG, which SaveToFile writes to a
    // ".jpg" path with its own bytes; 0 otherwise.
    virtual int IsPlainJpeg() = 0;

protected:
    ~IPD_ImageObject() override = default;
};

// A new free object from XML that IPD_PageObject::ExportXml wrote, with the upper-left corner of
// its bounds at (x, y) of page space: its picture is read from imageFolder (the folder the exporting side wrote it to),
// never from anywhere else; the file name in the XML must be a plain name in that folder. Its
// resources are made in page's document. Null for XML that is not such a description, that
// exceeds the engine's limits (sizes, point counts, picture size), or whose picture is missing.
// imageFolder may be null for XML without a picture (paths).
IPD_PageObject* PDSDK_NewPageObjectFromXML(IPD_XmlElement* xml, IPD_Page* page, float x, float y,
                                           const char* imageFolder);
