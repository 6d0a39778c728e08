#include "document/view/PageViewNotes.h"

#include "contracts/IPopupNote.h"
#include "document/view/OrvEdt_PDFView.h"

#include <algorithm>

bool CPageViewNotes::Holds(IPopupNote* note) const
{
    return std::find(m_notes.begin(), m_notes.end(), note) != m_notes.end();
}

void CPageViewNotes::AddPopupNote(IPopupNote* note)
{
    if (note && !Holds(note))
        m_notes.push_back(note);
}

void CPageViewNotes::RemovePopupNote(IPopupNote* note)
{
    m_notes.erase(std::remove(m_notes.begin(), m_notes.end(), note), m_notes.end());
    if (m_active == note)
        m_active = nullptr;
}

void CPageViewNotes::CommitPopupNotes()
{
    // A note may close while it commits (its annotation gone): walk a copy.
    const std::vector<IPopupNote*> notes = m_notes;
    for (IPopupNote* note : notes)
        if (Holds(note))
            note->CommitText();
}

void CPageViewNotes::CloseAll()
{
    // Each note writes its text while its page and annotation are still here.
    while (!m_notes.empty())
        m_notes.back()->CloseForView();
    m_active = nullptr;
}

IPopupNote* CPageViewNotes::ShownEditNote() const
{
    return (m_active && m_active->IsShown()) ? m_active : nullptr;
}

void CPageViewNotes::ScheduleReposition()
{
    if (m_notes.empty() || m_repositionPending)
        return;
    // Moving child windows inside the paint would paint again at once; the move waits for the
    // event loop.
    m_repositionPending = true;
    QMetaObject::invokeMethod(
        &m_view, [this] { Reposition(); }, Qt::QueuedConnection);
}

void CPageViewNotes::Reposition()
{
    m_repositionPending = false;
    const std::vector<IPopupNote*> notes = m_notes;
    for (IPopupNote* note : notes)
        if (Holds(note))
            note->Reposition();
}
