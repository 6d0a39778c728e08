#pragma once
// The "Base" object handler: routes hit tests and pointer events to the object handler
// registered under the type name of the item concerned ("Annot" …). It owns no items.
#include <utility>

#include "contracts/PluginInterfaces.h"

class CBaseObjectHandler : public IObjectHandler {
public:
    explicit CBaseObjectHandler(IHost* host) : m_host(host) {}

    QString GetName() override;
    IDocItem* HitTest(IPage* page, const QPoint& point) override;
    int OnLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int OnLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int OnLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int OnMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int OnRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int OnRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int OnEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int OnMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point) override;
    void OnEvent10(IPage* page, IDocItem* item) override;
    void OnEvent11(IPage* page, IDocItem* item) override;

private:
    // The handler registered under the item's type name, or null.
    IObjectHandler* HandlerFor(IDocItem* item) const;

    // Calls op on the handler of the item's type; 0 (not handled) when there is none.
    template <typename... Params, typename... Args>
    int Forward(int (IObjectHandler::*op)(Params...), IPage* page, IDocItem* item, Args&&... args)
    {
        IObjectHandler* handler = HandlerFor(item);
        return handler ? (handler->*op)(page, item, std::forward<Args>(args)...) : 0;
    }

    IHost* m_host;
};
