/*
 * Turns each mouse event into a call on one handler, by giving a pointer to the matching handler
 * method to one of two forwarding templates in the header. The receiver is looked up anew for
 * every event, and its result goes back to the caller, with 0 standing for no receiver. For object
 * events the current tool decides the receiver and the item plays no part; for annotation events
 * the annotation itself decides.
 */
#include "app/HostInputDispatch.h"

#include "app/HostHandlerRegistry.h"
#include "app/HostToolRegistry.h"

// CHost passes itself for both references. They name sibling bases that CHost lists ahead of this
// class, so both are already constructed here; the constructor only stores them.
CHostInputDispatch::CHostInputDispatch(CHostToolRegistry& tools, CHostHandlerRegistry& handlers)
    : m_tools(tools), m_handlers(handlers)
{
}

// Asked for on each event, so a change of tool takes effect with the next one. The body stands
// here because the header only forward-declares the registries.
IObjectHandler* CHostInputDispatch::CurrentObjectHandler()
{
    return m_tools.GetCurrentObjectHandler();
}

// Nothing is remembered between events: a press and its release reach the same handler only if the
// search gives the same answer both times.
IAnnotHandler* CHostInputDispatch::AcceptingAnnotHandler(IPD_Annot* annot)
{
    return m_handlers.AcceptingAnnotHandler(annot);
}

// The arguments are forwarded in the order written, so they must match the parameter list of the
// handler method named first. The item is passed on unexamined.
int CHostInputDispatch::DispatchLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnLButtonDown, page, item, flags, point);
}

int CHostInputDispatch::DispatchLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnLButtonUp, page, item, flags, point);
}

int CHostInputDispatch::DispatchLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnLButtonDblClk, page, item, flags, point);
}

int CHostInputDispatch::DispatchMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnMouseMove, page, item, flags, point);
}

int CHostInputDispatch::DispatchRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnRButtonDown, page, item, flags, point);
}

int CHostInputDispatch::DispatchRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnRButtonUp, page, item, flags, point);
}

int CHostInputDispatch::DispatchEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnEvent8, page, item, flags, point);
}

// The extra delta sits between flags and point, as the handler's method expects; the variadic
// forwarder takes it without a special case.
int CHostInputDispatch::DispatchMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point)
{
    return ForwardToObjectHandler(&IObjectHandler::OnMouseWheel, page, item, flags, delta, point);
}

// The handler method is called without a result, while ForwardToObjectHandler returns an int, so
// the null check is written out here. Without a current handler the event is dropped.
void CHostInputDispatch::DispatchEvent10(IPage* page, IDocItem* item)
{
    if (IObjectHandler* handler = CurrentObjectHandler())
        handler->OnEvent10(page, item);
}

void CHostInputDispatch::DispatchEvent11(IPage* page, IDocItem* item)
{
    if (IObjectHandler* handler = CurrentObjectHandler())
        handler->OnEvent11(page, item);
}

// The annotation does two jobs in the forwarder: it selects the handler and is then passed to it
// as an argument.
int CHostInputDispatch::AnnotLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnLButtonDown, page, annot, flags, point);
}

int CHostInputDispatch::AnnotLButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnLButtonUp, page, annot, flags, point);
}

int CHostInputDispatch::AnnotLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnLButtonDblClk, page, annot, flags, point);
}

int CHostInputDispatch::AnnotMouseMove(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnMouseMove, page, annot, flags, point);
}

int CHostInputDispatch::AnnotMouseWheel(IPage* page, IPD_Annot* annot, unsigned flags, short delta, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnMouseWheel, page, annot, flags, delta, point);
}

int CHostInputDispatch::AnnotRButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnRButtonDown, page, annot, flags, point);
}

int CHostInputDispatch::AnnotRButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnRButtonUp, page, annot, flags, point);
}

// The numbers differ on the two sides: the host's event 21 for annotations is the annotation
// handler's OnEvent8.
int CHostInputDispatch::AnnotEvent21(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point)
{
    return ForwardToAnnotHandler(&IAnnotHandler::OnEvent8, page, annot, flags, point);
}
