/*
 * Builds the content of one document tab: the page view in the middle, a pane contributed by a
 * host module on the left and a right panel made on demand. Create makes the page view first and
 * then the panes, which receive its page view facade. Later calls meant for the left pane go
 * through Panel, so they do nothing when there is no pane or it does not implement
 * INavigationPanel. Whatever changes a pane's width or visibility ends in LayOut, which gives the
 * page view the space left over.
 */
#include "document/frame/OrvEdt_ShowView.h"
#include "document/view/OrvEdt_RightPanelView.h"

#include <QEvent>
#include <QPainter>
#include <QShortcut>
#include <algorithm>

#include "contracts/IHost.h"
#include "contracts/INavigationPanel.h"
#include "contracts/IPaneProvider.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewLayout.h"

COrvEdt_ShowView::COrvEdt_ShowView(COrvendPDFDoc* document, QWidget* parent) : QWidget(parent), m_document(document)
{
    // Qt then skips erasing the background, so paintEvent has to cover the whole rectangle; a gap
    // there would show stale pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // F4 opens and closes the navigation panel wherever the focus is inside the tab, as the
    // panel's buttons tell.
    auto* toggle = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // The default context is the whole window, where F4 would also answer while the focus is
    // outside this container.
    toggle->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toggle, &QShortcut::activated, this, &COrvEdt_ShowView::ToggleNavPanel);
}

COrvEdt_ShowView::~COrvEdt_ShowView() = default;

bool COrvEdt_ShowView::Create()
{
    auto* view = new COrvEdt_PDFView(this);
    view->SetDocument(m_document);
    // Without a document the page view is still made, but it gets no host, history or preferences,
    // and no pane is contributed.
    if (m_document) {
        const CDocumentServices& services = m_document->Services();
        view->SetHost(services.host);
        view->Layout().SetViewHistory(services.history);
        view->Layout().SetViewPreferences(services.viewPreferences);
    }
    m_pdfView = view;
    view->show();
    // Has to follow the assignment of m_pdfView: the providers are handed its PageView and would
    // get null before it.
    CreateContributedPanes();
    LayOut();
    return true;
}

void COrvEdt_ShowView::CreateContributedPanes()
{
    IHost* host = m_document ? m_document->Host() : nullptr;
    for (int i = 0; host && i < host->GetPaneProviderCount(); ++i) {
        IPaneProvider* provider = host->GetPaneProvider(i);
        // The first navigation provider that returns a pane wins. One that returns null leaves
        // m_navPanel empty, so the next provider is tried.
        if (provider->GetPlace() != IPaneProvider::kNavigationPanel || m_navPanel)
            continue;
        m_navPanel = provider->CreatePane(m_document, m_pdfView ? &m_pdfView->PageView() : nullptr, this);
        if (m_navPanel)
            m_navPanel->show();
    }
    // Runs even when no pane was made, so that the page view then holds null and not an earlier
    // panel.
    if (m_pdfView)
        m_pdfView->PageView().SetNavigationPanel(m_navPanel);
}

INavigationPanel* COrvEdt_ShowView::Panel() const
{
    // A cross-cast from the widget to the interface; it gives null for a missing pane as well as
    // for a plain widget, and callers tell the two apart by m_navPanel.
    return dynamic_cast<INavigationPanel*>(m_navPanel.data());
}

void COrvEdt_ShowView::ToggleNavPanel()
{
    if (isVisible())
        SetNavPanelExpanded(IsNavPanelExpanded() ? 0 : 1);
}

int COrvEdt_ShowView::IsNavPanelExpanded() const
{
    if (INavigationPanel* panel = Panel())
        return panel->IsExpanded() ? 1 : 0;
    // A plain widget has no collapsed state, so being shown counts as expanded. isVisibleTo
    // ignores whether the container itself is on screen, which keeps the answer right in a
    // background tab.
    return m_navPanel && m_navPanel->isVisibleTo(this) ? 1 : 0;
}

void COrvEdt_ShowView::SetNavPanelExpanded(int expanded)
{
    if (INavigationPanel* panel = Panel())
        panel->SetExpanded(expanded ? 1 : 0);
    else if (m_navPanel)
        m_navPanel->setVisible(expanded != 0);
    // Needed after both branches: hiding a pane does not by itself give its width to the page
    // view.
    LayOut();
}

int COrvEdt_ShowView::AddBookmark(int pageIndex, const QString& title, float x, float y, float zoom)
{
    INavigationPanel* panel = Panel();
    if (!panel)
        return 0;
    const int added = panel->AddBookmark(pageIndex, title, x, y, zoom);
    // PreferredWidth is read again here, in case adding the bookmark changed the panel's width.
    LayOut();
    return added;
}

void COrvEdt_ShowView::NotifyAnnotAdded(int pageIndex, IPD_Annot* annot)
{
    if (INavigationPanel* panel = Panel())
        panel->OnAnnotAdded(pageIndex, annot);
}

void COrvEdt_ShowView::NotifyAnnotRemoved(int pageIndex, IPD_Annot* annot)
{
    if (INavigationPanel* panel = Panel())
        panel->OnAnnotRemoved(pageIndex, annot);
}

void COrvEdt_ShowView::NotifyAnnotsChanged(int pageIndex, int value)
{
    if (INavigationPanel* panel = Panel())
        panel->OnAnnotsChanged(pageIndex, value);
}

int COrvEdt_ShowView::IsRightPanelTab(int panelType) const
{
    return m_rightPanel && m_rightPanel->isVisibleTo(this) ? m_rightPanel->IsTabSelected(panelType) : 0;
}

COrvEdt_RightPanelView* COrvEdt_ShowView::RightPanel(bool create)
{
    if (!m_rightPanel && create) {
        m_rightPanel = new COrvEdt_RightPanelView(m_document, this);
        // A child made while its parent is not visible would otherwise appear together with it,
        // and ShowRightPanel would take it for already shown.
        m_rightPanel->hide();
        connect(m_rightPanel, &COrvEdt_RightPanelView::Closed, this, &COrvEdt_ShowView::LayOut);
        connect(m_rightPanel, &COrvEdt_RightPanelView::WidthChosen, this, &COrvEdt_ShowView::LayOut);
    }
    return m_rightPanel;
}

void COrvEdt_ShowView::ShowRightPanel()
{
    if (!RightPanel(true)->isVisibleTo(this)) {
        // Shown before the layout, since LayOut gives no space to a hidden panel.
        m_rightPanel->show();
        LayOut();
    }
}

void COrvEdt_ShowView::Reset()
{
    if (m_pdfView)
        m_pdfView->RecreateViewer();
    // Contributed panes were made over the old engine document: they are made anew.
    // A panel of its own keeps its expanded state in the settings; another pane keeps being
    // shown or hidden as it was.
    const bool expanded = !m_navPanel || m_navPanel->isVisibleTo(this);
    // The page view lets go of the panel before it is deleted; CreateContributedPanes hands it the
    // new one.
    if (m_pdfView)
        m_pdfView->PageView().SetNavigationPanel(nullptr);
    delete m_navPanel.data();
    CreateContributedPanes();
    // CreateContributedPanes shows what it makes, so a plain pane that was hidden is hidden again
    // here.
    if (m_navPanel && !Panel())
        m_navPanel->setVisible(expanded);
    LayOut();
}

void COrvEdt_ShowView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

bool COrvEdt_ShowView::event(QEvent* event)
{
    // The panel asks for a new layout when its width changes (grip, collapse, expand).
    if (event->type() == QEvent::LayoutRequest)
        LayOut();
    return QWidget::event(event);
}

void COrvEdt_ShowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With no width or height the children keep their last geometry instead of being squeezed to
    // nothing.
    if (width() > 0 && height() > 0)
        LayOut();
}

void COrvEdt_ShowView::LayOut()
{
    // The panel takes its own width, but never so much that the page view has no width left;
    // without a panel the page view takes the whole client area.
    QRect pageArea = rect();
    if (m_navPanel && m_navPanel->isVisibleTo(this)) {
        INavigationPanel* panel = Panel();
        const int wanted = panel ? panel->PreferredWidth() : m_navPanel->sizeHint().width();
        // The inner max keeps the upper bound from falling below 0, which std::clamp does not
        // allow: at a width of 80 the bound is 0, not -20, and the panel gets no width.
        const int panelWidth = std::clamp(wanted, 0, std::max(0, width() - kMinPageViewWidth));
        m_navPanel->setGeometry(0, 0, panelWidth, height());
        pageArea.setLeft(panelWidth);
    }
    if (m_rightPanel && m_rightPanel->isVisibleTo(this)) {
        // Measured against what the left pane has left over. At a width of 800 with a left pane of
        // 250, pageArea spans 250 to 799, so a wish for 300 is within the bound of 450; the panel
        // starts at 799 + 1 - 300 = 500 and the pages keep 250 to 499.
        const int panelWidth =
            std::clamp(m_rightPanel->PreferredWidth(width()), 0, std::max(0, pageArea.width() - kMinPageViewWidth));
        m_rightPanel->setGeometry(pageArea.right() + 1 - panelWidth, 0, panelWidth, height());
        pageArea.setRight(pageArea.right() - panelWidth);
    }
    if (m_pdfView)
        m_pdfView->setGeometry(pageArea);
}
