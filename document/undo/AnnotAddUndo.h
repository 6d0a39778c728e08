#pragma once
// Undo record of an added annotation, and the base of the other annotation records. It keeps
// engine handles, not pointers: the page handle, the annotation's and its popup's handles and the
// page index, and finds the live objects again at undo and redo time, so that it survives pages
// being moved and page wrappers being rebuilt.
#include <functional>

#include "contracts/IUndoItem.h"

class IDocument;
class IPD_Annot;

class CAnnotAddUndo : public IUndoItem {
public:
    CAnnotAddUndo(IDocument* document, int pageIndex, int pageHandle, int annotHandle, int popupHandle)
        : m_document(document),
          m_pageHandle(pageHandle),
          m_annotHandle(annotHandle),
          m_popupHandle(popupHandle),
          m_pageIndex(pageIndex)
    {
    }

    QString GetName() override { return m_name; }
    // Takes the annotation (and its popup) off the page.
    void Undo() override { TakeOut(); }
    // Puts them back at the end of the page's list and selects the annotation.
    void Redo() override { PutBack(); }

protected:
    void TakeOut();
    void PutBack();
    // Runs work on the live annotation when the page's list still holds it; the page view is
    // refreshed when work answers true, or in any case with refreshAlways.
    void WithAnnot(const std::function<bool(IPD_Annot*)>& work, bool refreshAlways);

    IDocument* m_document;
    int m_pageHandle;
    int m_annotHandle;
    int m_popupHandle;
    int m_pageIndex;
    QString m_name;
};
