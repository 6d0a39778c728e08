/*
 * Connects the item-based events of the object handler interface with the annotation handlers,
 * which work on the engine's annotations. HitTest asks the handlers in list order and wraps the
 * annotation it finds in m_item. The event methods then look up the handler for the item they are
 * given and pass the unwrapped annotation on, so they keep no state between events.
 */
#include "annotations/handlers/AnnotObjectHandler.h"

#include "contracts/IAnnotHandler.h"
#include "contracts/IDocItem.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "document/items/AnnotDocItem.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"

namespace {

// The cast is not checked at run time, so the item must be one that wraps an annotation.
IPD_Annot* AnnotOf(IDocItem* item)
{
    return item ? static_cast<IPD_Annot*>(item->GetObject()) : nullptr;
}

using MouseCall = int (IAnnotHandler::*)(IPage*, IPD_Annot*, unsigned, QPoint*);

// A mouse event on the item goes to the handler of its annotation's kind; 0 when none.
int ForwardMouse(IHost* host, MouseCall call, IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    // The member pointer names the interface's method, but since the methods are virtual the call
    // still reaches the override of the concrete handler.
    IAnnotHandler* handler = host->FindAnnotHandler(item);
    return handler ? (handler->*call)(page, AnnotOf(item), flags, point) : 0;
}

}  // namespace

// The host is kept as a plain pointer and is not deleted here, so it must outlive this handler.
CAnnotObjectHandler::CAnnotObjectHandler(IHost* host) : m_host(host)
{
}

// Defined here because the header only declares CAnnotDocItem, and destroying the unique_ptr needs
// the complete type.
CAnnotObjectHandler::~CAnnotObjectHandler() = default;

IDocItem* CAnnotObjectHandler::HitTest(IPage* page, const QPoint& point)
{
    IPD_AnnotList* list = page ? page->GetAnnotList() : nullptr;
    for (int i = 0; list && i < list->Count(); ++i) {
        IPD_Annot* annot = list->GetAnnot(i);
        // A temporary item is enough for the lookup, and it leaves m_item alone until there is a
        // hit.
        CAnnotDocItem probe(annot, page);
        IAnnotHandler* handler = m_host->FindAnnotHandler(&probe);
        if (handler && handler->HitTest(page, annot, point)) {
            // This destroys the item returned by the previous hit, so callers must not keep that
            // pointer past the next successful search. A miss leaves the old item in place.
            m_item = std::make_unique<CAnnotDocItem>(annot, page);
            return m_item.get();
        }
    }
    return nullptr;
}

int CAnnotObjectHandler::OnLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardMouse(m_host, &IAnnotHandler::OnLButtonDown, page, item, flags, point);
}

int CAnnotObjectHandler::OnLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardMouse(m_host, &IAnnotHandler::OnLButtonUp, page, item, flags, point);
}

int CAnnotObjectHandler::OnLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardMouse(m_host, &IAnnotHandler::OnLButtonDblClk, page, item, flags, point);
}

int CAnnotObjectHandler::OnMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardMouse(m_host, &IAnnotHandler::OnMouseMove, page, item, flags, point);
}

int CAnnotObjectHandler::OnRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardMouse(m_host, &IAnnotHandler::OnRButtonDown, page, item, flags, point);
}

int CAnnotObjectHandler::OnRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardMouse(m_host, &IAnnotHandler::OnRButtonUp, page, item, flags, point);
}

int CAnnotObjectHandler::OnEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardMouse(m_host, &IAnnotHandler::OnEvent8, page, item, flags, point);
}

// Not sent through ForwardMouse because the additional delta does not fit the MouseCall signature.
int CAnnotObjectHandler::OnMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point)
{
    IAnnotHandler* handler = m_host->FindAnnotHandler(item);
    return handler ? handler->OnMouseWheel(page, AnnotOf(item), flags, delta, point) : 0;
}

void CAnnotObjectHandler::OnEvent10(IPage* page, IDocItem* item)
{
    if (IAnnotHandler* handler = m_host->FindAnnotHandler(item))
        handler->OnEvent10(page, AnnotOf(item));
}

void CAnnotObjectHandler::OnEvent11(IPage* page, IDocItem* item)
{
    if (IAnnotHandler* handler = m_host->FindAnnotHandler(item))
        handler->OnEvent11(page, AnnotOf(item));
}
