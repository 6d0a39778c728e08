#pragma once
// One change of an annotation, told to the page view when it ends: the viewer draws the
// annotations into the page pieces it keeps, so it must learn which part of the page to draw
// again (the annotation's rectangle before and after the change).
#include "engine/EngineTypes.h"

class IPage;
class IPD_Annot;

class CAnnotChange {
public:
    // Notes the annotation's rectangle before the change.
    CAnnotChange(IPage* page, IPD_Annot* annot);
    // Tells the view the union of the rectangle before and the one now (only the one before
    // when the annotation left the page).
    ~CAnnotChange();
    CAnnotChange(const CAnnotChange&) = delete;
    CAnnotChange& operator=(const CAnnotChange&) = delete;

    // The annotation was taken off the page: its rectangle must not be read again.
    void Removed() { m_removed = true; }
    // Another part of the page changed with it (a popup).
    void Include(const FloatRect& rect);

    // Tells the page's view that the rectangle of the page changed.
    static void Notify(IPage* page, const FloatRect& rect);

private:
    IPage* m_page;
    IPD_Annot* m_annot;
    FloatRect m_area;
    bool m_removed = false;
};
