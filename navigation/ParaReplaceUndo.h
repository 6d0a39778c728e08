#pragma once
// The undo record of text replaced on one page: the engine's paragraph undo items of the
// paragraphs changed there, undone from the last to the first. The page is found through the
// document at undo time (by index, checked against the engine page's handle, else by handle), and
// its own structure analyser, which holds the paragraphs, takes the items back.
#include <vector>

#include "contracts/IUndoItem.h"
#include "engine/EngineRef.h"
#include "engine/IPD_ParaUndoItem.h"

class IDocument;
class IPage;

class CParaReplaceUndo : public IUndoItem {
public:
    CParaReplaceUndo(IDocument* document, IPage* page);

    QString GetName() override { return QStringLiteral("Replace Text"); }
    void Undo() override;
    void Redo() override;

    // A new engine item for the next paragraph's edits; the record keeps it.
    IPD_ParaUndoItem* NewItem();
    // Non-zero when an edit changed a paragraph through one of the items.
    bool HasChange() const;
    // Lets go of items no edit used.
    void DropUnused();

private:
    IPage* FindPage() const;
    void AfterChange(IPage* page);

    IDocument* m_document;
    int m_pageIndex = -1;
    int m_pageHandle = 0;
    std::vector<EngineRef<IPD_ParaUndoItem>> m_items;
};
