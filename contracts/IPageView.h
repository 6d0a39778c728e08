#pragma once
// The page view as tools, object handlers and annotation handlers see it: repaints, scrolling,
// coordinate conversions, menus, the clipboard and the notices that the navigation panel hears.
//
// View coordinates are client pixels of the page view window, y growing downwards.
#include <QString>

#include "engine/EngineTypes.h"

class IPage;
class IPopupNote;
class IPD_Annot;
class QMenu;
class QPoint;
class QRect;
class QRegion;
class QWidget;

class IPageView {
public:
    // Repaints: the whole client area, a rectangle (left, top, right, bottom exclusive) or a region.
    virtual void Invalidate() = 0;
    virtual void InvalidateRect(int left, int top, int right, int bottom) = 0;
    virtual void InvalidateRgn(const QRegion& region) = 0;

    // Scrolls the viewer by (dx, dy); out receives the scroll actually done (new − old position).
    virtual void ScrollBy(QPoint* out, int dx, int dy, int flag) = 0;
    // Scrolls so that the content under (prevX, prevY) moves to (x, y), unless the whole
    // document already fits the client area.
    virtual void DragScroll(int x, int y, int prevX, int prevY) = 0;

    // The index of the page wrapper in this view, -1 when it belongs to no page of this view.
    virtual int GetPageIndex(IPage* page) = 0;
    virtual int GetPageCount() = 0;

    // Shows the menu at the client point (converted to screen coordinates in place); the chosen
    // command reaches the view as a command. Answers non-zero when a command was chosen.
    virtual int TrackMenu(QMenu* menu, QPoint* clientPoint) = 0;

    virtual void ClientToScreen(QPoint* point) = 0;
    virtual void ClientToScreenRect(QRect* rect) = 0;
    virtual void ScreenToClient(QPoint* point) = 0;
    virtual void ScreenToClientRect(QRect* rect) = 0;

    // Replaces the clipboard's content with the text; an empty text leaves the clipboard empty.
    virtual void CopyTextToClipboard(const QString& text) = 0;

    // Lets the viewer take up changed page content and sizes.
    virtual void RefreshView() = 0;
    virtual void UpdateViewLayout() = 0;
    // Goes to an engine destination: page index, kind (1 = left, top, zoom) and four values.
    virtual void GoToPosition(int page, int kind, float a, float b, float c, float d) = 0;

    virtual float GetZoom() = 0;
    virtual QWidget* GetWindow() = 0;

    // The rubber band drawn by the view; repaints the union of the old and new rectangles.
    // colour is 0x00BBGGRR.
    virtual void SetSelectRect(const QRect* oldRect, const QRect* newRect, int width, unsigned colour) = 0;
    // Expands or collapses the navigation panel beside the view.
    virtual void ExpandNavPanel(int expanded) = 0;
    virtual int IsRightPanelTab(int panelType) = 0;
    virtual void SetFocus() = 0;

    // The popup note whose edit box takes the edit commands (copy, undo …) while it is shown,
    // or null.
    virtual IPopupNote* GetActiveEditWindow() = 0;
    virtual void SetActiveEditWindow(IPopupNote* popup) = 0;
    // The popup notes shown over the view: the view moves them after it painted, lets them
    // write their text before its document closes, and closes them when it goes. A note removes
    // itself before it is deleted.
    virtual void AddPopupNote(IPopupNote* note) = 0;
    virtual void RemovePopupNote(IPopupNote* note) = 0;

    // Shows the popup for the page's selected text; called by the text-selection tool.
    virtual int ShowSelectionPopup(IPage* page) = 0;

    // Annotation notices for the navigation panel's comment list.
    virtual void NotifyAnnotAdded(IPage* page, IPD_Annot* annot) = 0;
    virtual void NotifyAnnotRemoved(IPage* page, IPD_Annot* annot) = 0;
    virtual void NotifyAnnotsChanged(IPage* page, int value) = 0;

    // An annotation of the page changed within rect (page space; for a move the union of the old
    // and the new rectangle): the viewer draws the touched part of the page again, and the view
    // repaints it. Every annotation change (added, removed, moved, reshaped, restyled) calls it,
    // since the viewer draws annotations into the page pieces it keeps.
    virtual void InvalidateAnnot(IPage* page, const FloatRect& rect) = 0;

protected:
    virtual ~IPageView() = default;
};
