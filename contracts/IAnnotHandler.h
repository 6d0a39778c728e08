#pragma once
// The handler of one annotation type: hit tests, drawing, pointer events and drags.
// Everything but the type and category has a default body; handlers override what they need.
#include <QPoint>
#include <QString>

class IPage;
class IDocItem;
class IPD_Annot;
class QPainter;

class IAnnotHandler {
public:
    // The annotation kind it handles.
    virtual int GetType() = 0;
    // Always "Annot".
    virtual QString GetCategory() = 0;
    // Non-zero when the annotation's subtype is the handler's kind.
    virtual int CanHandle(IPD_Annot* /*annot*/) { return 0; }
    // Removes the annotation from the page without undo.
    virtual int DeleteAnnot(IPage* /*page*/, IPD_Annot* /*annot*/) { return 0; }
    virtual int HitTestHandle(IPage* /*page*/, IPD_Annot* /*annot*/, const QPoint& /*point*/, int* /*grip*/)
    {
        return 0;
    }
    virtual int HitTest(IPage* /*page*/, IPD_Annot* /*annot*/, const QPoint& /*point*/) { return 0; }
    virtual void SetBorderWidth(IPage* /*page*/, IPD_Annot* /*annot*/, float /*width*/) {}
    virtual void SetBorderColor(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*colorref*/) {}
    virtual void SetFillColor(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*colorref*/) {}
    virtual void SetOpacity(IPage* /*page*/, IPD_Annot* /*annot*/, float /*opacity*/) {}
    // Draws the annotation and, when it is selected, its selection feedback.
    virtual int Draw(IPD_Annot* /*annot*/, IPage* /*page*/, QPainter* /*painter*/) { return 0; }
    virtual void OnEvent10(IPage* /*page*/, IPD_Annot* /*annot*/) {}
    virtual void OnEvent11(IPage* /*page*/, IPD_Annot* /*annot*/) {}
    virtual int OnLButtonDown(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*flags*/, QPoint* /*point*/)
    {
        return 0;
    }
    virtual int OnLButtonUp(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*flags*/, QPoint* /*point*/) { return 0; }
    virtual int OnLButtonDblClk(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*flags*/, QPoint* /*point*/)
    {
        return 0;
    }
    virtual int OnMouseMove(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*flags*/, QPoint* /*point*/) { return 0; }
    virtual int OnMouseWheel(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*flags*/, short /*delta*/,
                             QPoint* /*point*/)
    {
        return 0;
    }
    virtual int OnRButtonDown(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*flags*/, QPoint* /*point*/)
    {
        return 0;
    }
    virtual int OnRButtonUp(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*flags*/, QPoint* /*point*/) { return 0; }
    virtual int OnEvent8(IPage* /*page*/, IPD_Annot* /*annot*/, unsigned /*flags*/, QPoint* /*point*/) { return 0; }
    virtual int OnKeyDown(IPage* /*page*/, IDocItem* /*item*/, unsigned /*key*/, unsigned /*flags*/) { return 0; }
    virtual int OnKeyUp(IPage* /*page*/, IDocItem* /*item*/, unsigned /*key*/, unsigned /*flags*/) { return 0; }
    // One step of a mouse drag: records the outline to draw and sets the cursor.
    virtual void SetCursorFor(IPage* /*page*/, IPD_Annot* /*annot*/, int /*grip*/, const QPoint& /*start*/,
                              const QPoint& /*previous*/, const QPoint& /*current*/, int /*firstMove*/)
    {
    }
    // Commits a drag (move or reshape) with undo.
    virtual int ApplyDrag(IPage* /*page*/, IPD_Annot* /*annot*/, int /*grip*/, const QPoint& /*start*/,
                          const QPoint& /*end*/)
    {
        return 0;
    }
    virtual int InvalidateDrag(IPage* /*page*/, IPD_Annot* /*annot*/, int /*grip*/, const QPoint& /*start*/,
                               const QPoint& /*current*/)
    {
        return 0;
    }
    virtual void ClosePane() {}
    // Opens the popup note of the annotation; non-zero when it is shown.
    virtual int OpenPopupNote(IPage* /*page*/, IPD_Annot* /*annot*/) { return 0; }
    virtual void SelectAnnot(IPage* /*page*/, IPD_Annot* /*annot*/, int /*showPane*/) {}
    virtual ~IAnnotHandler() = default;
};
