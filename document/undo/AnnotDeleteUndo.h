#pragma once
// Undo record of a deleted annotation: undo puts it back at the end of the page's list (not at
// its former index) and selects it; redo takes it off again.
#include "document/undo/AnnotAddUndo.h"

class CAnnotDeleteUndo : public CAnnotAddUndo {
public:
    using CAnnotAddUndo::CAnnotAddUndo;
    void Undo() override { PutBack(); }
    void Redo() override { TakeOut(); }
};
