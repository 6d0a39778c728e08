#pragma once
// One open document as tools, object handlers, panes and undo records see it: its engine
// document, its pages, its modified state, the page-structure edits (announced to every
// IDocObserver before and after the engine change, and recorded for undo), the selection,
// the undo manager, the permissions and saving.
#include <QList>
#include <QPoint>
#include <QString>

#include "engine/EngineTypes.h"

class IDocItem;
class IPage;
class IPD_Document;
class IUndoManager;

class IDocument {
public:
    // May be null.
    virtual IPD_Document* GetEngineDocument() = 0;
    // Replaces the pointer; the old document is neither closed nor released.
    virtual void SetEngineDocument(IPD_Document* document) = 0;

    // 0 without an engine document.
    virtual int GetPageCount() = 0;
    // Pages come from the page view that shows the document; null without one.
    virtual IPage* GetPage(int index) = 0;
    virtual IPage* FindPageById(int handle) = 0;
    virtual IPage* GetCurrentPage(int* index) = 0;
    // The pages the view shows now, in index order. A book may hold many thousands of pages:
    // work for what is on screen starts here, not with a loop over GetPage.
    virtual QList<IPage*> GetVisiblePages() = 0;
    // The pages something asked for already, in index order: only these can hold edits,
    // selections or marks. Nothing is made or loaded.
    virtual QList<IPage*> GetMadePages() = 0;

    virtual int IsModified() = 0;
    // Stores the value and re-titles the document's own tab when it changed.
    virtual void SetModified(int modified) = 0;
    virtual void AddFlags(int bits) = 0;
    virtual int GetFlags() = 0;
    virtual QString GetPathName() = 0;

    // Page-structure edits: 0 without an engine document or page organiser (nothing changes),
    // else 1. Each is recorded in the undo manager where a record exists for it.
    virtual int MovePages(int position, const QList<int>& pages) = 0;
    virtual int InsertPages(int position, IPD_Document* source, const QList<int>& sourcePages) = 0;
    virtual int ExtractPages(const QList<int>& pages, IPD_Document* target) = 0;
    virtual int DeletePages(int first, int count) = 0;
    virtual int ReplacePages(int position, IPD_Document* source, const QList<int>& sourcePages) = 0;
    virtual int RotatePage(int page, int rotation) = 0;
    // firstBox goes to the page's media box, secondBox to its crop box; null leaves one alone.
    virtual int SetPageBoxes(int page, const FloatRect* firstBox, const FloatRect* secondBox) = 0;

    // True when the document was written to its file (and taken up again).
    virtual bool Save() = 0;
    // True when the document was written to a file the user chose.
    virtual bool SaveAs() = 0;

    virtual void SetUserValue(int value) = 0;
    virtual int GetUserValue() = 0;

    // The document's own clone, or null.
    virtual IDocItem* GetFocusItem() = 0;
    virtual void SetFocusItem(IDocItem* item) = 0;
    virtual int IsSelected(void* engineObject) = 0;
    virtual int AddSelection(IDocItem* item) = 0;
    virtual int GetSelectionCount() = 0;
    virtual void ClearSelection() = 0;
    virtual void RemoveSelection(IDocItem* item) = 0;
    virtual IDocItem* GetSelection(int index) = 0;

    // Drags of the selected annotations, passed to each one's annotation handler.
    virtual void TrackSelectedAnnotsDrag(IPage* page, int handleKind, const QPoint* downPoint, const QPoint* lastPoint,
                                         const QPoint* point, int firstMove) = 0;
    virtual void DropSelectedAnnots(IPage* page, int handleKind, const QPoint* downPoint, const QPoint* point) = 0;
    virtual void InvalidateSelectedAnnotDrags(IPage* page, int handleKind, const QPoint* downPoint,
                                              const QPoint* point) = 0;
    // Keys for the annotation operation of the last selected item that has one; 0 when none.
    virtual int OnKeyDown(IPage* /*page*/, unsigned /*key*/, unsigned /*repeatCount*/, unsigned /*flags*/) { return 0; }
    virtual int OnKeyUp(IPage* /*page*/, unsigned /*key*/, unsigned /*repeatCount*/, unsigned /*flags*/) { return 0; }

    virtual void SetUserString(const QString& text) = 0;
    virtual QString GetUserString() = 0;

    // Made on the first call.
    virtual IUndoManager* GetUndoManager() = 0;
    // Every record re-finds its objects after the page content was reloaded.
    virtual void RebindUndoItems() = 0;

    // Seven flags: modify, assemble, annotate, fill forms, copy, extract for accessibility,
    // edit annotations; non-zero means allowed. Untouched without an engine document.
    virtual void GetPermissions(int* modify, int* assemble, int* annotate, int* fillForms, int* copy, int* extract,
                                int* editAnnots) = 0;
    virtual int HasOwnerRights() = 0;
    // Asks for the permission password (up to four wrong tries); the answer becomes the
    // full-rights flag and is returned.
    virtual int AskOwnerPassword() = 0;

protected:
    virtual ~IDocument() = default;
};
