#pragma once
// Undo record of replaced pages: snapshots of the pages before and after the replacement, each
// written back into the same pages by undo and redo.
#include "document/undo/PageDeleteUndo.h"

class CPageReplaceUndo : public CPageDeleteUndo {
public:
    CPageReplaceUndo(IDocument* document, int position, int count) : CPageDeleteUndo(document, position, count) {}
    ~CPageReplaceUndo() override;

    void Undo() override { CopyIn(m_snapshots); }
    void Redo() override { CopyIn(m_newSnapshots); }
    // Snapshots of the pages after the replacement, dropping earlier ones.
    void SnapshotAfter();

private:
    void CopyIn(const QList<IPD_PageSnapshot*>& snapshots);

    QList<IPD_PageSnapshot*> m_newSnapshots;
};
