#include "document/frame/OrvEdt_ShowView.h"

#include <QPainter>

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
    LayOut();
    return true;
}

int COrvEdt_ShowView::IsNavPanelExpanded() const
{
    return 0;
}

void COrvEdt_ShowView::SetNavPanelExpanded(int /*expanded*/)
{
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
    // Without a navigation panel the page view takes the whole client area.
    if (m_pdfView)
        m_pdfView->setGeometry(rect());
}
