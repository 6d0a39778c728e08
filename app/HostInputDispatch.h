#pragma once
// The host's forwarding of the page view's mouse events: events on page objects to the current
// tool's object handler, events on annotations to the first annotation handler that accepts the
// annotation.

#include <utility>

#include "contracts/IAnnotHandler.h"
#include "contracts/IHostInput.h"
#include "contracts/PluginInterfaces.h"

class CHostToolRegistry;
class CHostHandlerRegistry;

class CHostInputDispatch : public virtual IHostInput {
public:
    CHostInputDispatch(CHostToolRegistry& tools, CHostHandlerRegistry& handlers);

    int DispatchLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point) override;
    int DispatchMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point) override;
    void DispatchEvent10(IPage* page, IDocItem* item) override;
    void DispatchEvent11(IPage* page, IDocItem* item) override;
    int AnnotLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotLButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotMouseMove(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotMouseWheel(IPage* page, IPD_Annot* annot, unsigned flags, short delta, QPoint* point) override;
    int AnnotRButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotRButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int AnnotEvent21(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;

private:
    // Calls op on the current tool's object handler; 0 when there is none.
    template <typename... Params, typename... Args>
    int ForwardToObjectHandler(int (IObjectHandler::*op)(Params...), Args&&... args)
    {
        IObjectHandler* handler = CurrentObjectHandler();
        return handler ? (handler->*op)(std::forward<Args>(args)...) : 0;
    }
    // Calls op on the first annotation handler that accepts the annotation; 0 when none does.
    template <typename... Params, typename... Args>
    int ForwardToAnnotHandler(int (IAnnotHandler::*op)(Params...), IPage* page, IPD_Annot* annot, Args&&... args)
    {
        IAnnotHandler* handler = AcceptingAnnotHandler(annot);
        return handler ? (handler->*op)(page, annot, std::forward<Args>(args)...) : 0;
    }
    IObjectHandler* CurrentObjectHandler();
    IAnnotHandler* AcceptingAnnotHandler(IPD_Annot* annot);

    CHostToolRegistry& m_tools;
    CHostHandlerRegistry& m_handlers;
};
