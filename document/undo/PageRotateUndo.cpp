#include "document/undo/PageRotateUndo.h"

#include "contracts/HostNotices.h"
#include "document/undo/PageUndoSupport.h"

void CPageRotateUndo::Apply(int rotation)
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(m_document);
    if (!organizer)
        return;
    IHost* host = PageUndo::Host(m_document);
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnBeforeRotatePage(m_document, m_page, rotation);
    });
    organizer->SetPageRotation(m_page, rotation);
    organizer.reset();
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnAfterRotatePage(m_document, m_page, rotation);
    });
}
