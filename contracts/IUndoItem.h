#pragma once
// One step that can be taken back and done again. The undo manager owns every record it is given
// and destroys it with Release.
#include <QString>

class IUndoItem {
public:
    // Destroys the record.
    virtual void Release() { delete this; }
    // The step's name, such as "Delete Pages" or "Move Annots".
    virtual QString GetName() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Re-finds the record's objects after the page content was reloaded.
    virtual void Rebind() {}

protected:
    virtual ~IUndoItem() = default;
};
