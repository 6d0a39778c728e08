#pragma once
// Undo record of cropped pages: snapshots of the listed pages before and after the crop boxes
// were set, written back by undo and redo with one page-box notice per page and one for page −1
// at the end.
#include "document/undo/PageDeleteUndo.h"

class CPageCropUndo : public CPageDeleteUndo {
public:
    CPageCropUndo(IDocument* document, const QList<int>& pages) : CPageDeleteUndo(document, -1, 0), m_pages(pages) {}
    ~CPageCropUndo() override;

    void Undo() override { CopyIn(m_snapshots); }
    void Redo() override { CopyIn(m_newSnapshots); }
    void Snapshot() override;
    void SnapshotAfter();

private:
    void CopyIn(const QList<IPD_PageSnapshot*>& snapshots);

    QList<int> m_pages;
    QList<IPD_PageSnapshot*> m_newSnapshots;
};
