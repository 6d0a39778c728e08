#pragma once
// Internal to the engine: the paragraph undo item. It keeps whole paragraph states (a paragraph
// is small), so undo and redo are exact whatever the edit was.
#include <optional>

#include "engine/IPD_ParaUndoItem.h"
#include "engine/fonts/RichText.h"

namespace orvend::engine {

class ParaUndoItemImpl final : public IPD_ParaUndoItem {
public:
    explicit ParaUndoItemImpl(int changeType) : m_type(changeType) {}

    static ParaUndoItemImpl* From(IPD_ParaUndoItem* item) { return static_cast<ParaUndoItemImpl*>(item); }

    // A paragraph edit: the state before the first edit the item is handed to is kept, the state
    // after replaces the one of the previous edit. editedBefore is the paragraph's edited flag
    // before the first edit.
    void RecordEdit(int paragraphId, const ParagraphState& before, bool editedBefore, const ParagraphState& after);
    // The analyser took the paragraph out of its list at index (and keeps it for an undo).
    void RecordRemoval(int paragraphId, int index);

    void Release() override { delete this; }
    int Undo(IPD_LogicalStructAnalyser* analyser) override;
    int Redo(IPD_LogicalStructAnalyser* analyser) override;
    int GetChangeType() override { return m_type; }
    int HasChange() override { return m_changed ? 1 : 0; }

private:
    int m_type;
    bool m_changed = false;
    int m_paragraphId = 0;
    std::optional<ParagraphState> m_before, m_after;
    bool m_editedBefore = false;
    int m_removedIndex = -1;
};

}  // namespace orvend::engine
