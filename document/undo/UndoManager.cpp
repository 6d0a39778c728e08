#include "document/undo/UndoManager.h"

#include "document/undo/UndoGroup.h"

CUndoManager::~CUndoManager()
{
    Clear();
    if (m_openGroup)
        m_openGroup->Release();
}

void CUndoManager::Add(IUndoItem* record)
{
    if (!record)
        return;
    if (m_openGroup) {
        m_openGroup->Append(record);
        if (m_openGroup->GetName().isEmpty())
            m_openGroup->SetName(record->GetName());
        return;
    }
    if (m_position < Count())
        TruncateRedo();
    if (Count() >= kLimit)
        m_records.takeFirst()->Release();
    m_records.append(record);
    m_position = Count();
}

void CUndoManager::Clear()
{
    for (IUndoItem* record : m_records)
        record->Release();
    m_records.clear();
    m_position = 0;
}

IUndoItem* CUndoManager::BeginGroup(const QString& name, int value)
{
    if (m_groupDepth == 0) {
        if (m_openGroup)  // left over from an unbalanced Clear: never happens in practice
            m_openGroup->Release();
        m_openGroup = new CUndoGroup(name);
        m_groupValue = value;
    }
    ++m_groupDepth;
    return m_openGroup;
}

void CUndoManager::EndGroup()
{
    --m_groupDepth;
    if (m_groupDepth >= 1)
        return;
    m_groupDepth = 0;
    CUndoGroup* group = m_openGroup;
    m_openGroup = nullptr;
    if (!group)
        return;
    if (group->Count() > 0)
        Add(group);
    else
        group->Release();
}

void CUndoManager::Undo()
{
    if (m_position <= 0)
        return;
    --m_position;
    m_records[m_position]->Undo();
}

void CUndoManager::Redo()
{
    if (m_position >= Count())
        return;
    IUndoItem* record = m_records[m_position];
    ++m_position;
    record->Redo();
}

void CUndoManager::TruncateRedo()
{
    while (Count() > m_position)
        m_records.takeLast()->Release();
}

void CUndoManager::RebindAll()
{
    for (IUndoItem* record : m_records)
        record->Rebind();
}
