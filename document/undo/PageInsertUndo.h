#pragma once
// Undo record of inserted pages: undo deletes them, redo brings them back from the snapshots
// taken right after the insertion.
#include "document/undo/PageDeleteUndo.h"

class CPageInsertUndo : public CPageDeleteUndo {
public:
    CPageInsertUndo(IDocument* document, int position, int count) : CPageDeleteUndo(document, position, count) {}
    void Undo() override { RemoveAgain(); }
    void Redo() override { ReInsert(); }
};
