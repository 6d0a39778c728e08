/*
 * Gathers the page area an annotation change touches, starting from its first rectangle, and
 * reports it to the view when the object goes out of scope.
 */
#include "annotations/AnnotChange.h"

#include "annotations/AnnotHelpers.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "engine/IPD_Annot.h"

CAnnotChange::CAnnotChange(IPage* page, IPD_Annot* annot)
    : m_page(page), m_annot(annot), m_area(annot ? annot->GetRect() : FloatRect{})
{
}

CAnnotChange::~CAnnotChange()
{
    // Without a page or annotation there is nothing to report, so Include has no effect.
    if (!m_page || !m_annot)
        return;
    if (!m_removed)
        m_area = AnnotHelpers::UniteRects(m_area, m_annot->GetRect());
    Notify(m_page, m_area);
}

void CAnnotChange::Include(const FloatRect& rect)
{
    m_area = AnnotHelpers::UniteRects(m_area, rect);
}

void CAnnotChange::Notify(IPage* page, const FloatRect& rect)
{
    if (IPageView* view = page ? page->GetView() : nullptr)
        view->InvalidateAnnot(page, rect);
}
