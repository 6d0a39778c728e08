#include "document/undo/PageMoveUndo.h"

#include "contracts/HostNotices.h"
#include "document/undo/PageUndoSupport.h"

CPageMoveUndo::CPageMoveUndo(IDocument* document, int position, const QList<int>& pages)
    : m_document(document), m_position(position), m_pages(pages)
{
    if (!IsContiguousRun())
        m_handlesBefore = CurrentHandles();
}

int CPageMoveUndo::LandingIndex(int first, int count, int position)
{
    if (position <= first)
        return position;
    if (position >= first + count)
        return position - count;
    return first;  // the anchor lies inside the run: nothing moves
}

bool CPageMoveUndo::IsContiguousRun() const
{
    for (qsizetype k = 1; k < m_pages.size(); ++k)
        if (m_pages[k] != m_pages[0] + k)
            return false;
    return !m_pages.isEmpty();
}

QList<int> CPageMoveUndo::CurrentHandles() const
{
    QList<int> handles;
    const int count = m_document ? m_document->GetPageCount() : 0;
    for (int index = 0; index < count; ++index)
        handles.append(PageUndo::PageHandle(m_document, index));
    return handles;
}

void CPageMoveUndo::Move(int position, const QList<int>& pages)
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(m_document);
    if (!organizer)
        return;
    IHost* host = PageUndo::Host(m_document);
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnBeforeMovePages(m_document, position, &pages);
    });
    organizer->MovePages(position, pages.constData(), int(pages.size()));
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) { o->OnAfterMovePages(m_document, position, &pages); });
}

void CPageMoveUndo::Redo()
{
    if (m_document)
        Move(m_position, m_pages);
}

void CPageMoveUndo::Undo()
{
    if (!m_document || m_pages.isEmpty())
        return;
    if (!IsContiguousRun()) {
        RestoreOrder();
        return;
    }
    const int first = m_pages.first();
    const int count = int(m_pages.size());
    const int landed = LandingIndex(first, count, m_position);
    const QList<int> run = PageUndo::Range(landed, count);
    if (first < landed)
        Move(first, run);  // back before the page that now stands where the run began
    else if (first > landed)
        Move(first + count, run);  // back before the page that followed the run
}

// Puts each page back where it stood, from the first index on: a page found later in the
// document is moved before the page at its old index, which leaves the indexes before it alone.
void CPageMoveUndo::RestoreOrder()
{
    for (qsizetype target = 0; target < m_handlesBefore.size(); ++target) {
        const QList<int> now = CurrentHandles();
        if (now.value(target) == m_handlesBefore[target])
            continue;
        const qsizetype found = now.indexOf(m_handlesBefore[target], target + 1);
        if (found < 0)
            return;  // the document no longer holds the page: leave the rest alone
        Move(int(target), QList<int>{int(found)});
    }
}
