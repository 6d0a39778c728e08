/*
 * Passes a page's hit tests and mouse events on to handlers registered with the host. HitTest
 * looks for the item under a point; the event methods take an item from the caller and reach the
 * handler of its type through HandlerFor, mostly by way of Forward. Nothing is cached: the host is
 * asked on each call, so it must be non-null as long as this object is used.
 */
#include "document/tools/BaseObjectHandler.h"

#include "contracts/IDocItem.h"
#include "contracts/IHost.h"

QString CBaseObjectHandler::GetName()
{
    return QStringLiteral("Base");
}

IDocItem* CBaseObjectHandler::HitTest(IPage* page, const QPoint& point)
{
    // Annotations first; a "TextLink" handler, when one is registered, takes part as well.
    if (IObjectHandler* annots = m_host->FindObjectHandler(QStringLiteral("Annot"))) {
        // A miss falls through to the links, so an annotation lying over a link wins.
        if (IDocItem* item = annots->HitTest(page, point))
            return item;
    }
    IObjectHandler* links = m_host->FindObjectHandler(QStringLiteral("TextLink"));
    return links ? links->HitTest(page, point) : nullptr;
}

IObjectHandler* CBaseObjectHandler::HandlerFor(IDocItem* item) const
{
    // A null item, as HitTest gives when nothing is hit, has no handler, so Forward answers 0.
    return item ? m_host->FindObjectHandler(item->GetTypeName()) : nullptr;
}

int CBaseObjectHandler::OnLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    // The call through the member pointer is virtual, so the registered handler's own override
    // runs.
    return Forward(&IObjectHandler::OnLButtonDown, page, item, flags, point);
}

int CBaseObjectHandler::OnLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return Forward(&IObjectHandler::OnLButtonUp, page, item, flags, point);
}

int CBaseObjectHandler::OnLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return Forward(&IObjectHandler::OnLButtonDblClk, page, item, flags, point);
}

int CBaseObjectHandler::OnMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return Forward(&IObjectHandler::OnMouseMove, page, item, flags, point);
}

int CBaseObjectHandler::OnRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return Forward(&IObjectHandler::OnRButtonDown, page, item, flags, point);
}

int CBaseObjectHandler::OnRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return Forward(&IObjectHandler::OnRButtonUp, page, item, flags, point);
}

int CBaseObjectHandler::OnEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return Forward(&IObjectHandler::OnEvent8, page, item, flags, point);
}

int CBaseObjectHandler::OnMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point)
{
    return Forward(&IObjectHandler::OnMouseWheel, page, item, flags, delta, point);
}

void CBaseObjectHandler::OnEvent10(IPage* page, IDocItem* item)
{
    // This event and the next return nothing, so they can't use Forward, which takes methods with
    // an int result.
    if (IObjectHandler* handler = HandlerFor(item))
        handler->OnEvent10(page, item);
}

void CBaseObjectHandler::OnEvent11(IPage* page, IDocItem* item)
{
    if (IObjectHandler* handler = HandlerFor(item))
        handler->OnEvent11(page, item);
}
