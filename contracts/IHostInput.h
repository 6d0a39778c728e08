#pragma once
// The host's role of passing the page view's mouse events on: events on page objects go to the
// current tool's object handler, events on annotations to the first annotation handler that
// accepts the annotation. Each answers 0 when there is nobody to take the event.

#include <QPoint>

class IDocItem;
class IPage;
class IPD_Annot;

class IHostInput {
public:
    virtual int DispatchLButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchLButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchLButtonDblClk(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchMouseMove(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchRButtonDown(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchRButtonUp(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchEvent8(IPage* page, IDocItem* item, unsigned flags, QPoint* point) = 0;
    virtual int DispatchMouseWheel(IPage* page, IDocItem* item, unsigned flags, short delta, QPoint* point) = 0;
    virtual void DispatchEvent10(IPage* page, IDocItem* item) = 0;
    virtual void DispatchEvent11(IPage* page, IDocItem* item) = 0;

    virtual int AnnotLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotLButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotLButtonDblClk(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotMouseMove(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotMouseWheel(IPage* page, IPD_Annot* annot, unsigned flags, short delta, QPoint* point) = 0;
    virtual int AnnotRButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotRButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;
    virtual int AnnotEvent21(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) = 0;

protected:
    virtual ~IHostInput() = default;
};
