#pragma once
// A document's list of undoable steps with a position: records before the position can be
// undone, records from it on can be redone. It sends no notifications and never touches the
// document's modified flag.
#include <QString>

class IUndoItem;

class IUndoManager {
public:
    // Takes ownership. Inside an open group the record joins the group; otherwise the redoable
    // records are dropped, the oldest record goes when the list is full, and the record is pushed.
    virtual void Add(IUndoItem* record) = 0;
    // Releases every record; an open group is kept.
    virtual void Clear() = 0;
    // Opens a named group (nested calls only count the depth); returns the open group.
    virtual IUndoItem* BeginGroup(const QString& name, int value) = 0;
    // Closes one level; at the outermost level a non-empty group becomes one record.
    virtual void EndGroup() = 0;
    virtual int CanUndo() = 0;
    virtual int CanRedo() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void SetFlag(int flag) = 0;
    virtual int GetFlag() = 0;
    // Releases the records above the position.
    virtual void TruncateRedo() = 0;

protected:
    virtual ~IUndoManager() = default;
};
