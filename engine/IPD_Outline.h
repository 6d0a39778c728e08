#pragma once
// The outline (bookmark tree) of a document: walked from the top level down and edited in
// place. Every edit writes the whole tree's links again (First, Last, Next, Prev, Parent and
// the open counts), so the document's outline is consistent after each call.
#include "engine/EngineTypes.h"

class IPD_Bookmark;

// Handed out by IPD_Document::GetOutline, also for a document without bookmarks (the first
// insertion makes its outline); released with Release, before the document. All outline objects
// of one document see the same tree. A broken outline in the file (a loop, an item reached twice)
// is read up to the break; the first edit writes what was read.
//
// Every bookmark returned is a new object that the caller releases. A null parent stands for the
// top level. Operations refuse (null or PD_ERROR, nothing changed) bookmarks of another document,
// deleted bookmarks and impossible places.
class IPD_Outline {
public:
    virtual void Release() = 0;

    // The first child of parent (null: the first top-level item), or null when it has none.
    virtual IPD_Bookmark* GetFirstChild(IPD_Bookmark* parent) = 0;
    // The item after bookmark on its level, or null at the end.
    virtual IPD_Bookmark* GetNextSibling(IPD_Bookmark* bookmark) = 0;

    // A new item titled title (UTF-8) under parent, right after predecessor, which must be a
    // child of parent; at the end of parent's children when predecessor is null. The item has no
    // destination yet and is closed. Null when refused.
    virtual IPD_Bookmark* InsertBookmark(const char* title, IPD_Bookmark* parent, IPD_Bookmark* predecessor) = 0;

    // Moves bookmark with its children under parent, right after predecessor (a child of parent
    // other than bookmark), or to the end of parent's children when predecessor is null. Refused
    // (PD_ERROR) when parent is bookmark itself or lies within its children. Returns 0 when moved.
    virtual int MoveBookmark(IPD_Bookmark* bookmark, IPD_Bookmark* parent, IPD_Bookmark* predecessor) = 0;

    // Deletes bookmark and its children from the outline (their objects leave the document).
    // Returns 0 when deleted.
    virtual int DeleteBookmark(IPD_Bookmark* bookmark) = 0;

protected:
    virtual ~IPD_Outline() = default;
};
