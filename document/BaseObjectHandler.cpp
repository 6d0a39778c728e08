#include "document/BaseObjectHandler.h"

#include "app/IHost.h"
#include "document/IDocItem.h"

QString CBaseObjectHandler::GetName()
{
    return QStringLiteral("Base");
}

IDocItem* CBaseObjectHandler::HitTest(IPage* page, const QPoint& point)
{
    // Annotations first; a "TextLink" handler, when one is registered, takes part as well.
    if (IObjectHandler* annots = m_host->FindObjectHandler(QStringLiteral("Annot"))) {
        if (IDocItem* item = annots->HitTest(page, point))
            return item;
    }
    IObjectHandler* links = m_host->FindObjectHandler(QStringLiteral("TextLink"));
    return links ? links->HitTest(page, point) : nullptr;
}

IObjectHandler* CBaseObjectHandler::HandlerFor(IDocItem* item) const
{
    return item ? m_host->FindObjectHandler(item->GetTypeName()) : nullptr;
}

int CBaseObjectHandler::OnLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    IObjectHandler* handler = HandlerFor(item);
    return handler ? handler->OnLButtonDown(page, item, flags, point) : 0;
}

int CBaseObjectHandler::OnLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    IObjectHandler* handler = HandlerFor(item);
    return handler ? handler->OnLButtonUp(page, item, flags, point) : 0;
}

int CBaseObjectHandler::OnLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    IObjectHandler* handler = HandlerFor(item);
    return handler ? handler->OnLButtonDblClk(page, item, flags, point) : 0;
}

int CBaseObjectHandler::OnMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    IObjectHandler* handler = HandlerFor(item);
    return handler ? handler->OnMouseMove(page, item, flags, point) : 0;
}

int CBaseObjectHandler::OnRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    IObjectHandler* handler = HandlerFor(item);
    return handler ? handler->OnRButtonDown(page, item, flags, point) : 0;
}

int CBaseObjectHandler::OnRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    IObjectHandler* handler = HandlerFor(item);
    return handler ? handler->OnRButtonUp(page, item, flags, point) : 0;
}

int CBaseObjectHandler::OnEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    IObjectHandler* handler = HandlerFor(item);
    return handler ? handler->OnEvent8(page, item, flags, point) : 0;
}

int CBaseObjectHandler::OnMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point)
{
    IObjectHandler* handler = HandlerFor(item);
    return handler ? handler->OnMouseWheel(page, item, flags, delta, point) : 0;
}

void CBaseObjectHandler::OnEvent10(IPage* page, IDocItem* item)
{
    if (IObjectHandler* handler = HandlerFor(item))
        handler->OnEvent10(page, item);
}

void CBaseObjectHandler::OnEvent11(IPage* page, IDocItem* item)
{
    if (IObjectHandler* handler = HandlerFor(item))
        handler->OnEvent11(page, item);
}
