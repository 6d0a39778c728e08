#pragma once
// Undo record of deleted pages: keeps whole-page snapshots of them, so that undo brings them
// back with their content and annotations; redo deletes them again. The base of the other
// page-range records.
#include <QList>

#include "contracts/IUndoItem.h"

class IDocument;
class IPD_PageSnapshot;

class CPageDeleteUndo : public IUndoItem {
public:
    CPageDeleteUndo(IDocument* document, int first, int count) : m_first(first), m_count(count), m_document(document) {}
    ~CPageDeleteUndo() override;

    QString GetName() override { return m_name; }
    void Undo() override { ReInsert(); }
    void Redo() override { RemoveAgain(); }
    // Takes snapshots of the pages first … first + count − 1, dropping earlier ones.
    virtual void Snapshot();

    int First() const { return m_first; }
    int Count() const { return m_count; }

protected:
    // Inserts count placeholder pages at first and writes the snapshots into them.
    void ReInsert();
    // Deletes the pages first … first + count − 1.
    void RemoveAgain();

    QString m_name;
    int m_first;
    int m_count;
    IDocument* m_document;
    QList<IPD_PageSnapshot*> m_snapshots;
};
