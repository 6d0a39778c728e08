#pragma once
// A weak reference to an annotation of a page view: the view (guarded), the page's index and
// engine handle, and the annotation's handle. The live page wrapper and annotation are found
// again on every use, so that a window that outlives its annotation (taken away by undo or
// delete) or its page wrapper (rebuilt after a save or a page edit) never reaches a freed
// object: it finds nothing and lets go.
#include <QPointer>

class COrvEdt_PDFView;
class IPage;
class IPD_Annot;

class CAnnotRef {
public:
    CAnnotRef() = default;
    // Refers to the annotation on the page (nothing when either is null or the page has no view).
    CAnnotRef(IPage* page, IPD_Annot* annot);

    // The page view, or null once it is gone.
    COrvEdt_PDFView* View() const;
    // The page wrapper of the annotation's page, or null.
    IPage* Page() const;
    // The annotation while its page holds it, else null.
    IPD_Annot* Annot() const;
    // Whether it refers to this annotation of this page's view.
    bool Refers(IPage* page, IPD_Annot* annot) const;
    bool IsSet() const { return m_annotHandle != 0; }

private:
    QPointer<COrvEdt_PDFView> m_view;
    mutable int m_pageIndex = -1;
    int m_pageHandle = 0;
    int m_annotHandle = 0;
};
