#pragma once
// Hand-made signatures: a picture turned into a one-page document, and such a document's first
// page placed on a page as one object (a form XObject) that can be selected, moved, resized
// and removed like any other page object.
//
// A placed signature is marked in its form XObject, so the mark survives a save and reopen, and
// tools that act on signatures only never take another form of the page for one.
#include "engine/EngineTypes.h"

class IPD_Document;
class IPD_Page;
class IPD_PageObject;

class IPD_Signer {
public:
    virtual void Release() = 0;

    // Makes document (new, empty) a one-page document whose page is the picture at path, one
    // point per pixel. 0, or PD_ERROR when the file is no picture the engine reads or the
    // document already holds pages.
    virtual int ImageToDocument(const char* picturePath, IPD_Document* document) = 0;

    // Places the first page of signature on page on the rectangle left, bottom, width × height
    // (page space) as one new form object on top of the page's content, with an id. The object
    // (it belongs to the page), or null when nothing was placed (no page, an empty rectangle,
    // a page whose content cannot be edited); then the page is unchanged.
    virtual IPD_PageObject* PlaceSignature(IPD_Page* page, float left, float bottom, int width, int height,
                                           IPD_Document* signature) = 0;

    // Non-zero when the object is a signature this engine placed (also one read back from a
    // saved file).
    virtual int IsSignature(IPD_PageObject* object) = 0;

protected:
    virtual ~IPD_Signer() = default;
};

// A new signer (Release frees it), or null when the engine is not loaded.
IPD_Signer* PDSDK_CreateSigner();
