#include "document/frame/OrvEdt_ShowView.h"

#include <QPainter>
#include <algorithm>

#include "app/Host.h"
#include "contracts/IPaneProvider.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"

COrvEdt_ShowView::COrvEdt_ShowView(COrvendPDFDoc* document, QWidget* parent) : QWidget(parent), m_document(document)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

COrvEdt_ShowView::~COrvEdt_ShowView() = default;

bool COrvEdt_ShowView::Create()
{
    auto* view = new COrvEdt_PDFView(this);
    view->SetDocument(m_document);
    if (m_document) {
        const CDocumentServices& services = m_document->Services();
        view->SetHost(services.host);
        view->SetViewHistory(services.history);
        view->SetViewPreferences(services.viewPreferences);
    }
    m_pdfView = view;
    view->show();
    CreateContributedPanes();
    LayOut();
    return true;
}

void COrvEdt_ShowView::CreateContributedPanes()
{
    CHost* host = m_document ? m_document->Host() : nullptr;
    for (int i = 0; host && i < host->GetPaneProviderCount(); ++i) {
        IPaneProvider* provider = host->GetPaneProvider(i);
        if (provider->GetPlace() != IPaneProvider::kNavigationPanel || m_navPanel)
            continue;
        m_navPanel = provider->CreatePane(m_document, m_pdfView, this);
        if (m_navPanel)
            m_navPanel->show();
    }
}

int COrvEdt_ShowView::IsNavPanelExpanded() const
{
    return m_navPanel && m_navPanel->isVisibleTo(this) ? 1 : 0;
}

void COrvEdt_ShowView::SetNavPanelExpanded(int expanded)
{
    if (m_navPanel)
        m_navPanel->setVisible(expanded != 0);
    LayOut();
}

int COrvEdt_ShowView::AddBookmark(int /*pageIndex*/, const QString& /*title*/, float /*x*/, float /*y*/, float /*zoom*/)
{
    return 0;
}

void COrvEdt_ShowView::NotifyAnnotAdded(int /*pageIndex*/, IPD_Annot* /*annot*/)
{
}

void COrvEdt_ShowView::NotifyAnnotRemoved(int /*pageIndex*/, IPD_Annot* /*annot*/)
{
}

void COrvEdt_ShowView::NotifyAnnotsChanged(int /*pageIndex*/, int /*value*/)
{
}

int COrvEdt_ShowView::IsRightPanelTab(int /*panelType*/) const
{
    return 0;
}

void COrvEdt_ShowView::Reset()
{
    if (m_pdfView)
        m_pdfView->RecreateViewer();
    // Contributed panes were made over the old engine document: they are made anew.
    const bool expanded = !m_navPanel || m_navPanel->isVisibleTo(this);
    delete m_navPanel.data();
    CreateContributedPanes();
    if (m_navPanel)
        m_navPanel->setVisible(expanded);
    LayOut();
}

void COrvEdt_ShowView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void COrvEdt_ShowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() > 0 && height() > 0)
        LayOut();
}

void COrvEdt_ShowView::LayOut()
{
    // The panel takes its own width, but never so much that the page view has no width left;
    // without a panel the page view takes the whole client area.
    QRect pageArea = rect();
    if (m_navPanel && m_navPanel->isVisibleTo(this)) {
        const int panelWidth = std::clamp(m_navPanel->sizeHint().width(), 0, std::max(0, width() - kMinPageViewWidth));
        m_navPanel->setGeometry(0, 0, panelWidth, height());
        pageArea.setLeft(panelWidth);
    }
    if (m_pdfView)
        m_pdfView->setGeometry(pageArea);
}
