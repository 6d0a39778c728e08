#pragma once
// The undo list of one document: a bounded stack of records with a cursor, and named groups
// that collect several records into one step.
#include <QList>

#include "contracts/IUndoManager.h"

class CUndoGroup;
class IDocument;

class CUndoManager : public IUndoManager {
public:
    // The most records kept; older ones are dropped as new ones arrive.
    static constexpr int kLimit = 1000;

    explicit CUndoManager(IDocument* document) : m_document(document) {}
    ~CUndoManager() override;
    CUndoManager(const CUndoManager&) = delete;
    CUndoManager& operator=(const CUndoManager&) = delete;

    void Add(IUndoItem* record) override;
    void Clear() override;
    IUndoItem* BeginGroup(const QString& name, int value) override;
    void EndGroup() override;
    int CanUndo() override { return m_position > 0 ? 1 : 0; }
    int CanRedo() override { return m_position < Count() ? 1 : 0; }
    void Undo() override;
    void Redo() override;
    void SetFlag(int flag) override { m_flag = flag; }
    int GetFlag() override { return m_flag; }
    void TruncateRedo() override;

    // Asks every record, from the first, to re-find its objects.
    void RebindAll();

    int Count() const { return int(m_records.size()); }
    int Position() const { return m_position; }
    int GroupDepth() const { return m_groupDepth; }
    IUndoItem* At(int index) const { return m_records.value(index); }
    IDocument* Document() const { return m_document; }

private:
    IDocument* m_document;
    CUndoGroup* m_openGroup = nullptr;
    int m_groupValue = 1;
    int m_flag = 1;
    int m_groupDepth = 0;
    int m_position = 0;
    QList<IUndoItem*> m_records;
};
