#pragma once
// The "Annot" object handler: finds the annotation under the pointer on a page and passes the
// pointer events of annotation items on to the annotation handler of their kind. The "Base"
// handler of the current tool reaches it by the item's type name.
#include <memory>

#include "contracts/PluginInterfaces.h"

class CAnnotDocItem;

class CAnnotObjectHandler : public IObjectHandler {
public:
    explicit CAnnotObjectHandler(IHost* host);
    ~CAnnotObjectHandler() override;

    QString GetName() override { return QStringLiteral("Annot"); }
    // The first annotation of the page's list, from index 0, whose handler says the point is on
    // it; null when none does. The item is the handler's own and is reused.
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
    IHost* m_host;
    std::unique_ptr<CAnnotDocItem> m_item;
};
