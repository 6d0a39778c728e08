#pragma once
// A named bundle of records that undoes and redoes as one step.
#include <QList>

#include "contracts/IUndoItem.h"

class CUndoGroup : public IUndoItem {
public:
    explicit CUndoGroup(const QString& name) : m_name(name) {}
    ~CUndoGroup() override;

    QString GetName() override { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // Undoes the records from the last to the first.
    void Undo() override;
    // Redoes the records from the first to the last.
    void Redo() override;
    // The group does not pass Rebind on to its records.
    void Rebind() override {}

    // Takes ownership.
    void Append(IUndoItem* record) { m_records.append(record); }
    int Count() const { return int(m_records.size()); }
    IUndoItem* At(int index) const { return m_records.value(index); }

private:
    QString m_name;
    QList<IUndoItem*> m_records;
};
