#include "document/undo/PageRotateUndo.h"

#include "app/Host.h"
#include "document/undo/PageUndoSupport.h"

void CPageRotateUndo::Apply(int rotation)
{
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(m_document);
    if (!organizer)
        return;
    CHost* host = PageUndo::Host(m_document);
    if (host)
        host->FireBeforeRotatePage(m_document, m_page, rotation);
    organizer->SetPageRotation(m_page, rotation);
    organizer.reset();
    if (host)
        host->FireAfterRotatePage(m_document, m_page, rotation);
}
