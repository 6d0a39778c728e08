#pragma once
// CPageViewNotes: the popup notes shown over the page view. The view moves them after it
// painted (the pages may have moved), lets them write their text before its document is asked
// about saving or closes, and closes them when it goes. The note being typed into takes the
// edit commands while it is shown.
#include <vector>

class COrvEdt_PDFView;
class IPopupNote;

class CPageViewNotes {
public:
    explicit CPageViewNotes(COrvEdt_PDFView& view) : m_view(view) {}

    void AddPopupNote(IPopupNote* note);
    // A note removes itself before it is deleted.
    void RemovePopupNote(IPopupNote* note);
    int GetPopupNoteCount() const { return static_cast<int>(m_notes.size()); }
    // Every note writes its text into its annotation.
    void CommitPopupNotes();
    // The view closes: every note writes its text and closes.
    void CloseAll();

    IPopupNote* GetActiveEditWindow() const { return m_active; }
    void SetActiveEditWindow(IPopupNote* note) { m_active = note; }
    // The shown note whose text box takes the edit commands, or null.
    IPopupNote* ShownEditNote() const;

    // The notes follow their pages once the paint that may have moved the pages is over.
    void ScheduleReposition();

private:
    bool Holds(IPopupNote* note) const;
    void Reposition();

    COrvEdt_PDFView& m_view;
    IPopupNote* m_active = nullptr;
    std::vector<IPopupNote*> m_notes;
    bool m_repositionPending = false;
};
