#pragma once
// The annotations of one page, in the order of the page's /Annots array, which is the drawing
// and hit-test order (last on top).
class IPD_Annot;

// Handed out by IPD_Page::GetAnnotList and owned by that page: every call gives the same list.
// The annotation objects it hands out stay valid while the list lives.
class IPD_AnnotList {
public:
    // Lets the page forget the list: it and every annotation it handed out are freed; the next
    // IPD_Page::GetAnnotList makes a new one. Optional: the page frees its list when released.
    virtual void Release() = 0;

    virtual int Count() = 0;
    // Null when index is out of range.
    virtual IPD_Annot* GetAnnot(int index) = 0;

    // Non-zero while an annotation of that handle is on the page.
    virtual int FindAnnot(int handle) = 0;
    // The annotation of that handle on the page, or null.
    virtual IPD_Annot* GetAnnotByHandle(int handle) = 0;

    // A new annotation of the kind (PD_AnnotKind: 1 to 14, 16) added at the end; null for other
    // kinds or a closed page. It starts with MuPDF's defaults for the kind (a link with no
    // visible border, a note without popup: the program makes and links popups itself).
    virtual IPD_Annot* CreateAnnot(int kind) = 0;

    // Puts an annotation made by PDSDK_NewAnnotFromXML for this page's document at the end of
    // the list and makes its appearance; from then on the list owns it (the same object is
    // handed out by GetAnnot). Returns 0, or PD_ERROR for null, an annotation of another
    // document, or one that is on a page already.
    virtual int AddAnnot(IPD_Annot* annot) = 0;
    // The same for many at once, in their order, with one reload of the page for all of them;
    // results (may be null) gets 0 or PD_ERROR for each. Returns how many were added.
    virtual int AddAnnots(IPD_Annot* const* annots, int count, int* results) = 0;

    // Removes the annotation from the page (its popup is a separate annotation). Returns 0, or
    // PD_ERROR when it is not on this page.
    virtual int RemoveAnnot(IPD_Annot* annot) = 0;

    // Takes the annotation of the handle off the page but keeps its object, so that
    // InsertAnnotHandle can put it back with the same handle. Returns 0 or PD_ERROR.
    virtual int DetachAnnot(int handle) = 0;
    // Puts the annotation of the handle (detached earlier, from this page or another of the
    // document) back at index (clamped to 0 … Count); null when there is no such annotation or
    // it is already on the page.
    virtual IPD_Annot* InsertAnnotHandle(int index, int handle) = 0;

protected:
    virtual ~IPD_AnnotList() = default;
};
