#pragma once
// What the image and path handlers share: selecting the object they are given, recording undo
// steps, marking the page and the document, moving and resizing by drags, nudging with keys and
// deleting. The "EditPara" tool hands them every event that concerns an image or path object.
#include <QPoint>
#include <QRect>
#include <memory>

#include "contracts/IPageObjectHandler.h"
#include "document/undo/ContentObjectUndo.h"
#include "engine/EngineTypes.h"

class IDocItem;
class IDocument;
class IHost;
class IPD_PageObject;
class QCursor;
class QPainter;
class IUndoItem;

class CPageObjectHandler : public IPageObjectHandler {
public:
    explicit CPageObjectHandler(IHost* host) : m_host(host) {}
    ~CPageObjectHandler() override;

    // Non-zero when a press at the view point is meant for the selected object.
    virtual int HitTest(IPD_PageObject* object, IPage* page, const QPoint& point) = 0;
    virtual int OnLButtonDown(IPage* page, IPD_PageObject* object, unsigned flags, const QPoint& point);
    virtual int OnLButtonUp(IPage* page, IPD_PageObject* object, unsigned flags, const QPoint& point);
    // The pointer moves over the object without a drag: hover and cursor.
    virtual int SetCursor(IPage* page, IPD_PageObject* object, unsigned flags, const QPoint& point);
    virtual int OnRButtonDown(IPage* page, IPD_PageObject* object, unsigned flags, const QPoint& point);
    virtual int OnMouseWheel(IPage*, IPD_PageObject*, unsigned, int, const QPoint&) { return 0; }
    // Arrow and page keys nudge the item's object by one point; Delete deletes it.
    int OnKeyDown(IPage* page, IDocItem* item, unsigned key, unsigned flags);
    // One drag step on grip part (Part codes of ObjectGrips); firstMove on the first step.
    virtual void OnDrag(IPage* page, IPD_PageObject* object, int part, const QPoint& press, const QPoint& previous,
                        const QPoint& point, bool firstMove);
    virtual void EndDrag(IPage* page, IPD_PageObject* object, int part, const QPoint& press, const QPoint& point);
    // Deletes the object with an undo step.
    virtual void Delete(IPD_PageObject* object, IPage* page);
    void DrawSelection(IPD_PageObject* object, IPage* page, QPainter* painter) override;

    // The object's rectangle in view pixels.
    static QRect DeviceRect(IPage* page, IPD_PageObject* object);
    // The page rectangle a drag step gives (resizing parts 2 to 9).
    static void ApplyRect(IPD_PageObject* object, const FloatRect& target);

protected:
    virtual bool KeepRatio() const { return false; }
    virtual void ShowObjectCursor(IPage* page, IPD_PageObject* object, const QPoint& point);
    void SelectFirst(IPage* page, IPD_PageObject* object);
    static void MarkChanged(IPage* page);
    static void MarkModified(IPage* page);
    static void Refresh(IPage* page);
    static void AddUndo(IPage* page, IUndoItem* record);
    static void SetViewCursor(IPage* page, const QCursor& cursor);
    static IDocument* DocumentOf(IPage* page);

    IHost* m_host;
    QPoint m_lastPoint;
    bool m_buttonDown = false;
    // The change record of a drag under way: the handler keeps it until the drag ends and only
    // then hands it to the undo manager, so that it is never used after the manager released it.
    std::unique_ptr<CObjectChangeUndo> m_pending;
};

// Draws the frame of an object's view rectangle: with grips (filled squares) or without, blue
// when grips or hover are drawn and grey otherwise.
void DrawObjectFrame(QPainter* painter, const QRect& r, bool grips, bool hover);
