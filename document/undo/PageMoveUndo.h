#pragma once
// Undo record of moved pages. Redo repeats the move. Undo of one contiguous run moves the run
// back with one engine call; the pages of any other list are put back one by one, by the page
// order (page handles) that the record took before the move.
#include <QList>

#include "contracts/IUndoItem.h"

class IDocument;

class CPageMoveUndo : public IUndoItem {
public:
    // Made before the move, so that it can note the page order the move starts from.
    CPageMoveUndo(IDocument* document, int position, const QList<int>& pages);

    QString GetName() override { return m_name; }
    void Undo() override;
    void Redo() override;

    int First() const { return m_pages.value(0, -1); }
    int Count() const { return int(m_pages.size()); }
    int Position() const { return m_position; }
    // Where a contiguous run first … first + count − 1 lands when moved before the page at position.
    static int LandingIndex(int first, int count, int position);

private:
    bool IsContiguousRun() const;
    void Move(int position, const QList<int>& pages);
    void RestoreOrder();
    QList<int> CurrentHandles() const;

    QString m_name;
    IDocument* m_document;
    int m_position;
    QList<int> m_pages;
    QList<int> m_handlesBefore;
};
