/*
 * Records one change to a paragraph and plays it back through the analyser. An item holds either a
 * removal, undone by putting the paragraph back at its index, or an edit, undone by restoring a
 * whole state. Undo and Redo name the paragraph by its id and give PD_ERROR until something has
 * been recorded.
 */
#include "engine/fonts/ParaUndoItemImpl.h"

#include <new>

#include "engine/EngineContext.h"
#include "engine/LogicalStructAnalyserImpl.h"
#include "engine/ParagraphImpl.h"

namespace orvend::engine {

void ParaUndoItemImpl::RecordEdit(int paragraphId, const ParagraphState& before, bool editedBefore,
                                  const ParagraphState& after)
{
    if (!m_before) {
        m_paragraphId = paragraphId;
        m_before = before;
        m_editedBefore = editedBefore;
    }
    // The state of another paragraph is not taken, since Redo would restore it into the one
    // recorded first.
    if (paragraphId == m_paragraphId)
        m_after = after;
    m_changed = true;
}

void ParaUndoItemImpl::RecordRemoval(int paragraphId, int index)
{
    m_paragraphId = paragraphId;
    m_removedIndex = index;
    m_changed = true;
}

int ParaUndoItemImpl::Undo(IPD_LogicalStructAnalyser* analyser)
{
    auto* impl = LogicalStructAnalyserImpl::From(analyser);
    if (!impl || !m_changed)
        return PD_ERROR;
    // A removal goes before recorded states; an index of -1 means there was none.
    if (m_removedIndex >= 0)
        return impl->Reinsert(m_paragraphId, m_removedIndex) ? PD_OK : PD_ERROR;
    ParagraphImpl* paragraph = impl->FindById(m_paragraphId);
    if (!paragraph || !m_before)
        return PD_ERROR;
    return paragraph->RestoreState(*m_before, m_editedBefore) ? PD_OK : PD_ERROR;
}

int ParaUndoItemImpl::Redo(IPD_LogicalStructAnalyser* analyser)
{
    auto* impl = LogicalStructAnalyserImpl::From(analyser);
    if (!impl || !m_changed)
        return PD_ERROR;
    if (m_removedIndex >= 0)
        return impl->Remove(m_paragraphId) ? PD_OK : PD_ERROR;
    ParagraphImpl* paragraph = impl->FindById(m_paragraphId);
    if (!paragraph || !m_after)
        return PD_ERROR;
    // A redone edit marks the paragraph as edited, whatever its flag was before.
    return paragraph->RestoreState(*m_after, true) ? PD_OK : PD_ERROR;
}

}  // namespace orvend::engine

IPD_ParaUndoItem* PDSDK_CreateParaUndoItem(int changeType)
{
    if (!orvend::engine::ThreadContext())
        return nullptr;
    return new (std::nothrow) orvend::engine::ParaUndoItemImpl(changeType);
}
