#pragma once
// Undo records of edits to the image and path objects of a page's content: an object added,
// deleted, changed (moved, resized, nudged, rotated, cropped, its picture replaced) or brought to
// the front / sent to the back.
//
// A record keeps no pointer to a live object: engine objects belong to their engine page, which
// the page view may release and read again (after a save, a page-structure change). It keeps
// the page's index and handle, the object's id (unique within the page and kept by the engine
// when the page's content is written again) and its index, and free clones of the states it
// puts back, and finds the live object by id at undo and redo time. When the engine page was
// read anew (its ids are then gone) the object at the remembered index is taken when it is of
// the same kind and lies where the record expects it, and gets the id again.
#include "contracts/IUndoItem.h"
#include "engine/EngineRef.h"
#include "engine/IPD_PageObject.h"

class IDocument;
class IPage;
class IPD_Page;

// Gives the object an id when it has none (an id no object of the page has had); returns it.
int EnsureContentObjectId(IPD_Page* page, IPD_PageObject* object);

// An object was added to the page; the base of the other records. The clone is the object's
// state when the record was made.
class CObjectAddUndo : public IUndoItem {
public:
    // Made right after the object went onto the page (page: its page wrapper).
    CObjectAddUndo(IDocument* document, IPage* page, IPD_PageObject* object);

    QString GetName() override { return QString(); }
    void Undo() override { RemoveObject(); }
    void Redo() override { InsertClone(); }
    void Rebind() override;

protected:
    // Takes the live object off the page (and out of the selection).
    void RemoveObject();
    // Puts a fresh copy of the kept clone back at the remembered index and selects it.
    void InsertClone();
    // The page of the record: its wrapper (shown pages only) and engine page; null when gone.
    IPage* FindPage();
    // The live object on the page, found by id, else at the index when it matches expected.
    IPD_PageObject* FindObject(IPage* page, int index, IPD_PageObject* expected);
    // Repaints the page's view, lets the viewer take up the new content and tells the host's
    // page-view listeners (the thumbnails) that the page changed.
    void Repaint(IPage* page);
    void SelectOnly(IPage* page, IPD_PageObject* object, bool clearFirst);

    IDocument* m_document;
    int m_pageIndex = -1;
    int m_pageHandle = 0;
    int m_objectId = 0;
    int m_objectIndex = -1;
    EngineRef<IPD_PageObject> m_clone;
};

// An object was deleted: the clone is the object as it was; Undo puts it back at its index.
class CObjectDeleteUndo : public CObjectAddUndo {
public:
    // Made right before the object leaves the page.
    CObjectDeleteUndo(IDocument* document, IPage* page, IPD_PageObject* object) : CObjectAddUndo(document, page, object)
    {
    }
    void Undo() override { InsertClone(); }
    void Redo() override { RemoveObject(); }
};

// An object was changed: the clone is the state before, SetAfterState keeps the state after.
class CObjectChangeUndo : public CObjectAddUndo {
public:
    // Made right before the change.
    CObjectChangeUndo(IDocument* document, IPage* page, IPD_PageObject* object) : CObjectAddUndo(document, page, object)
    {
    }
    // Keeps a copy of the object as it is now (after the change); the id follows the object
    // when the change put a new object in its place (a replaced picture).
    void SetAfterState(IPD_PageObject* object);
    // The same for the live object the record finds on its page (nothing when it finds none).
    void CaptureAfterState();
    void Undo() override { Restore(m_clone.get(), m_after.get()); }
    void Redo() override { Restore(m_after.get(), m_clone.get()); }

private:
    void Restore(IPD_PageObject* state, IPD_PageObject* current);

    EngineRef<IPD_PageObject> m_after;
};

// An object was brought to the front (direction 2) or sent to the back (1).
class CObjectOrderUndo : public CObjectAddUndo {
public:
    // Made right before the move.
    CObjectOrderUndo(IDocument* document, IPage* page, IPD_PageObject* object, int direction)
        : CObjectAddUndo(document, page, object), m_direction(direction)
    {
    }
    void Undo() override;
    void Redo() override;
    void Rebind() override {}

private:
    int m_direction;
};
