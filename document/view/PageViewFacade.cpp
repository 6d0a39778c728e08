#include "document/view/PageViewFacade.h"

#include "contracts/INavigationPanel.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewLayout.h"
#include "document/view/PageViewNotes.h"
#include "document/view/PageViewPages.h"
#include "document/view/PageViewPainter.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Viewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <cmath>

namespace {

CPageViewFacade::SelectionPopupHandler& SelectionPopup()
{
    static CPageViewFacade::SelectionPopupHandler handler;
    return handler;
}

}  // namespace

COrvEdt_PDFView* CPageViewFacade::ViewOf(IPageView* view)
{
    auto* facade = dynamic_cast<CPageViewFacade*>(view);
    return facade ? &facade->View() : nullptr;
}

INavigationPanel* CPageViewFacade::NavigationPanel() const
{
    return dynamic_cast<INavigationPanel*>(m_navPanel.data());
}

void CPageViewFacade::SetSelectionPopupHandler(SelectionPopupHandler handler)
{
    SelectionPopup() = std::move(handler);
}

bool CPageViewFacade::HasSelectionPopup()
{
    return static_cast<bool>(SelectionPopup());
}

int CPageViewFacade::ShowSelectionPopup(IPage* page)
{
    // The popup belongs to the online services above this layer; they hand in how to show it.
    return SelectionPopup() ? SelectionPopup()(m_view, page) : 0;
}

// ---------------------------------------------------------------- repaints and geometry

void CPageViewFacade::Invalidate()
{
    m_view.viewport()->update();
}

void CPageViewFacade::InvalidateRect(int left, int top, int right, int bottom)
{
    m_view.viewport()->update(QRect(left, top, right - left, bottom - top));
}

void CPageViewFacade::InvalidateRgn(const QRegion& region)
{
    m_view.viewport()->update(region);
}

void CPageViewFacade::ScrollBy(QPoint* out, int dx, int dy, int flag)
{
    m_view.Layout().ScrollBy(out, dx, dy, flag);
}

void CPageViewFacade::DragScroll(int x, int y, int prevX, int prevY)
{
    m_view.Layout().DragScroll(x, y, prevX, prevY);
}

int CPageViewFacade::GetPageIndex(IPage* page)
{
    // Any IPage may come here; only wrappers of this view have a slot in it.
    return m_view.Pages().IndexOfPage(dynamic_cast<CViewPage*>(page));
}

int CPageViewFacade::GetPageCount()
{
    return m_view.Pages().GetPageCount();
}

void CPageViewFacade::ClientToScreen(QPoint* point)
{
    *point = m_view.viewport()->mapToGlobal(*point);
}

void CPageViewFacade::ClientToScreenRect(QRect* rect)
{
    rect->moveTopLeft(m_view.viewport()->mapToGlobal(rect->topLeft()));
}

void CPageViewFacade::ScreenToClient(QPoint* point)
{
    *point = m_view.viewport()->mapFromGlobal(*point);
}

void CPageViewFacade::ScreenToClientRect(QRect* rect)
{
    rect->moveTopLeft(m_view.viewport()->mapFromGlobal(rect->topLeft()));
}

void CPageViewFacade::RefreshView()
{
    if (IPD_Viewer* viewer = m_view.GetViewer())
        viewer->UpdateLayout();
    Q_EMIT m_view.PageContentChanged();
}

void CPageViewFacade::GoToPosition(int page, int kind, float a, float b, float c, float d)
{
    m_view.GoToPosition(page, kind, a, b, c, d);
}

float CPageViewFacade::GetZoom()
{
    return m_view.Layout().GetZoom();
}

QWidget* CPageViewFacade::GetWindow()
{
    return m_view.viewport();
}

void CPageViewFacade::SetSelectRect(const QRect* oldRect, const QRect* newRect, int width, unsigned colour)
{
    m_view.Painter().SetSelectRect(oldRect, newRect, width, colour);
}

void CPageViewFacade::SetFocus()
{
    m_view.setFocus(Qt::OtherFocusReason);
}

void CPageViewFacade::InvalidateAnnot(IPage* page, const FloatRect& rect)
{
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    // The viewer records the page's annotations again and draws only the pieces the change
    // touches; until they arrive the old pixels stay, and the view repaints when they do.
    if (IPD_Viewer* viewer = m_view.GetViewer())
        viewer->InvalidatePageRect(index, rect);
    Q_EMIT m_view.PageAnnotsChanged(index, rect);
    // A rectangle that is not finite stands for the whole page.
    if (!std::isfinite(rect.left) || !std::isfinite(rect.bottom) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.top)) {
        m_view.viewport()->update();
        return;
    }
    QRect area;
    page->PageToDeviceRect(rect, &area);
    // Selection frames and handles are painted by the view around the annotation.
    constexpr int margin = COrvEdt_PDFView::kAnnotRepaintMargin;
    m_view.viewport()->update(area.adjusted(-margin, -margin, margin, margin));
}

// ---------------------------------------------------------------- menus and the clipboard

int CPageViewFacade::TrackMenu(QMenu* menu, QPoint* clientPoint)
{
    if (!menu || !clientPoint)
        return 0;
    ClientToScreen(clientPoint);
    QAction* chosen = menu->exec(*clientPoint);
    if (!chosen)
        return 0;
    bool ok = false;
    const unsigned id = chosen->data().toUInt(&ok);
    if (ok)
        m_view.ExecuteCommand(id);
    return 1;
}

void CPageViewFacade::CopyTextToClipboard(const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    if (!text.isEmpty())
        clipboard->setText(text);
}

// ---------------------------------------------------------------- popup notes

IPopupNote* CPageViewFacade::GetActiveEditWindow()
{
    return m_view.Notes().GetActiveEditWindow();
}

void CPageViewFacade::SetActiveEditWindow(IPopupNote* popup)
{
    m_view.Notes().SetActiveEditWindow(popup);
}

void CPageViewFacade::AddPopupNote(IPopupNote* note)
{
    m_view.Notes().AddPopupNote(note);
}

void CPageViewFacade::RemovePopupNote(IPopupNote* note)
{
    m_view.Notes().RemovePopupNote(note);
}

// ---------------------------------------------------------------- the navigation panel

void CPageViewFacade::ExpandNavPanel(int expanded)
{
    // The navigation panel belongs to the container; a view outside a container has none.
    if (INavigationPanel* panel = NavigationPanel())
        panel->SetExpanded(expanded ? 1 : 0);
}

int CPageViewFacade::IsRightPanelTab(int /*panelType*/)
{
    return 0;
}

void CPageViewFacade::NotifyAnnotAdded(IPage* page, IPD_Annot* annot)
{
    if (INavigationPanel* panel = NavigationPanel())
        panel->OnAnnotAdded(GetPageIndex(page), annot);
}

void CPageViewFacade::NotifyAnnotRemoved(IPage* page, IPD_Annot* annot)
{
    if (INavigationPanel* panel = NavigationPanel())
        panel->OnAnnotRemoved(GetPageIndex(page), annot);
}

void CPageViewFacade::NotifyAnnotsChanged(IPage* page, int value)
{
    if (INavigationPanel* panel = NavigationPanel())
        panel->OnAnnotsChanged(GetPageIndex(page), value);
}
