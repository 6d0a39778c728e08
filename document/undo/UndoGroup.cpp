#include "document/undo/UndoGroup.h"

CUndoGroup::~CUndoGroup()
{
    for (IUndoItem* record : m_records)
        record->Release();
}

void CUndoGroup::Undo()
{
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
        (*it)->Undo();
}

void CUndoGroup::Redo()
{
    for (IUndoItem* record : m_records)
        record->Redo();
}
