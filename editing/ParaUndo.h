#pragma once
// Undo records of paragraph edits: one edit of a paragraph's text or attributes (the engine's
// undo item does the work), and a paragraph made by a click or the edit menu ("New Paragraph").
// Both find the page through the document at undo time, by index and handle.
#include <QPointer>

#include <vector>

#include "contracts/IUndoItem.h"
#include "engine/EngineRef.h"
#include "engine/EngineTypes.h"
#include "engine/IPD_ParaUndoItem.h"

class IDocument;
class IPage;
class ITool;

// The page wrapper of an undo record: the one at the index when it still shows the page with the
// handle, else the one that shows that page now; null when none does.
IPage* FindUndoPage(IDocument* document, int pageIndex, int pageHandle);
// Lets the view take up the page's new content, repaints it and marks the document modified.
void RepaintUndoPage(IPage* page);

class CParaEditUndo : public IUndoItem {
public:
    CParaEditUndo(IDocument* document, IPage* page);

    QString GetName() override { return QString(); }
    void Undo() override { Apply(true); }
    void Redo() override { Apply(false); }

    // The engine item, made on the first call with that change type; later calls return it.
    IPD_ParaUndoItem* GetEngineItem(int changeType);
    // One more engine item, for another paragraph of the same page (Replace all on a page): undo
    // takes them back from the last to the first and the page takes up its content once.
    IPD_ParaUndoItem* AddEngineItem(int changeType);
    // Non-zero when an edit one of its items was handed to changed a paragraph.
    int HasChange() const;

private:
    void Apply(bool undo);

    IDocument* m_document;
    int m_pageIndex = -1;
    int m_pageHandle = 0;
    std::vector<EngineRef<IPD_ParaUndoItem>> m_items;
};

// Undo takes the new paragraph out of the page's analyser (the tool stops editing it first) and
// Redo puts the same paragraph back, so that later steps made in it still find it.
class CParaAddUndo : public IUndoItem {
public:
    CParaAddUndo(IDocument* document, IPage* page);

    QString GetName() override { return QStringLiteral("New Paragraph"); }
    void Undo() override;
    void Redo() override;

    // The paragraph as made: the tool, where, its index in the page's analyser and the two
    // values given to NewParagraph.
    void SetParagraph(ITool* tool, const PointF& point, int index, float minWidth, float fontSize);

private:
    IDocument* m_document;
    int m_pageIndex = -1;
    int m_pageHandle = 0;
    ITool* m_tool = nullptr;
    int m_index = -1;
    PointF m_point;
    float m_minWidth = 20.0f;
    float m_fontSize = 12.0f;
    EngineRef<IPD_ParaUndoItem> m_removal;
};
