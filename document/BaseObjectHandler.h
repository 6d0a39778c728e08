#pragma once
// The "Base" object handler: routes hit tests and pointer events to the object handler
// registered under the type name of the item concerned ("Annot" …). It owns no items.
#include "app/PluginInterfaces.h"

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

    IHost* m_host;
};
