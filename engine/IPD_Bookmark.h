#pragma once
// One item of a document's outline (a bookmark): its title, its destination and whether it is
// shown open. Handed out by IPD_Outline and released with Release, before the document.
#include "engine/EngineTypes.h"
#include "engine/IPD_Viewer.h"  // PD_Destination

class IPD_Document;

// A bookmark names its outline item; several bookmark objects may name the same item. Once the
// item is deleted (with IPD_Outline::DeleteBookmark, also of an ancestor) or the document is
// closed, the object answers empty values and refuses every change until it is released.
// Strings are UTF-8; GetTitle's text stays valid until the next GetTitle on the same object.
class IPD_Bookmark {
public:
    virtual void Release() = 0;

    // The title as the file holds it (untrusted: any characters); "" for a deleted item.
    virtual const char* GetTitle() = 0;
    // Returns 0, or PD_ERROR for null or a deleted item.
    virtual int SetTitle(const char* title) = 0;

    // The place the item leads to: its /Dest, or the destination of its GoTo action, named
    // destinations looked up. A coordinate the file leaves open reads as NaN. document is the
    // bookmark's own document (null stands for it). Returns 0, or PD_ERROR (out untouched) when
    // the item leads nowhere in this document, is deleted or another document is named.
    virtual int GetDestination(PD_Destination* out, IPD_Document* document) = 0;
    // Makes the item lead to the destination (any PD_DestinationKind; NaN values are written as
    // "keep"), replacing any action. Returns 0, or PD_ERROR for a page outside the document, an
    // unknown kind, a deleted item or another document.
    virtual int SetDestination(const PD_Destination& destination, IPD_Document* document) = 0;

    // 1 when the item is shown with its children open, 0 when closed or without children.
    virtual int IsOpen() = 0;

protected:
    virtual ~IPD_Bookmark() = default;
};
