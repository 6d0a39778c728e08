/*
 * Asks the user to scroll to a target position and confirms it for a link or a bookmark. SetLink
 * comes before Open when a link is involved; the prompt does not block, so the document can be
 * scrolled meanwhile. Accepting reads the view's position, passes it to the callbacks and writes
 * it into the link, while rejecting removes a link that was newly drawn.
 */
#include "document/tools/SetDestinationDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"
#include "services/LangService.h"

// The view is the parent, so Qt destroys the dialog along with it.
CSetDestinationDlg::CSetDestinationDlg(COrvEdt_PDFView* pageView)
    : QDialog(pageView, Qt::Dialog | Qt::WindowCloseButtonHint), m_pageView(pageView)
{
    setWindowTitle(LangText(62098));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(new QLabel(LangText(62099), this), 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(LangText(34603), this);
    auto* cancel = new QPushButton(LangText(34604), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CSetDestinationDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSetDestinationDlg::reject);
    setModal(false);
}

// Keeps handles and not pointers, because the page or annotation may be gone by the time the user
// answers. A handle of 0 means there is none.
void CSetDestinationDlg::SetLink(IPD_Annot* annot, IPage* page, int existing)
{
    IPD_Page* enginePage = page ? page->GetEnginePage() : nullptr;
    m_pageHandle = enginePage ? enginePage->GetHandle() : 0;
    m_annotHandle = annot ? annot->GetHandle() : 0;
    m_existing = existing;
}

// The size is settled before centring: a 300 by 100 dialog over an 800 by 600 view at (100, 100)
// moves to (349, 349).
void CSetDestinationDlg::Open()
{
    adjustSize();
    if (m_pageView) {
        const QRect area(m_pageView->mapToGlobal(QPoint(0, 0)), m_pageView->size());
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

IPage* CSetDestinationDlg::LinkPage() const
{
    return (m_pageView && m_pageHandle) ? m_pageView->FindPageById(m_pageHandle) : nullptr;
}

IPD_Annot* CSetDestinationDlg::LinkAnnot(IPage* page) const
{
    IPD_AnnotList* list = page ? page->GetAnnotList() : nullptr;
    return (list && m_annotHandle) ? list->GetAnnotByHandle(m_annotHandle) : nullptr;
}

// Hides the dialog without calling QDialog::accept, so Qt's accepted and finished signals are not
// sent; the callbacks report the result.
void CSetDestinationDlg::accept()
{
    hide();
    if (m_pageView)
        m_pageView->GetCurrentPosition(&m_page, &m_zoom, &m_left, &m_top);
    if (m_bookmark)
        m_bookmark(m_page, m_zoom, m_left, m_top);
    IPage* page = LinkPage();
    if (IPD_Annot* annot = LinkAnnot(page)) {
        PD_Destination destination;
        destination.pageIndex = m_page;
        destination.kind = PD_DEST_XYZ;
        // An XYZ destination takes its values in the order left, top, zoom.
        destination.values[0] = m_left;
        destination.values[1] = m_top;
        destination.values[2] = m_zoom;
        if (annot->SetGoToDestination(destination) == PD_OK && m_linkConfirmed)
            m_linkConfirmed();
    }
}

// Escape and the window's close button end up here too, as QDialog turns both into a reject. A
// link that existed before is kept as it was.
void CSetDestinationDlg::reject()
{
    hide();
    if (m_existing)
        return;
    IPage* page = LinkPage();
    IPD_Annot* annot = LinkAnnot(page);
    if (!annot)
        return;
    // The link drawn a moment ago goes again: it never got a destination.
    const FloatRect area = annot->GetRect();
    // The rectangle was copied above because the annotation must not be used after its removal.
    // Clearing the handle makes a second reject find nothing.
    page->GetAnnotList()->RemoveAnnot(annot);
    m_annotHandle = 0;
    if (IPageView* view = page->GetView()) {
        view->InvalidateAnnot(page, area);
        view->Invalidate();
    }
}

void CSetDestinationDlg::wheelEvent(QWheelEvent* event)
{
    // The wheel over the prompt scrolls the document, so that the user can pick the position
    // without closing it.
    if (m_pageView) {
        QWidget* target = m_pageView->viewport();
        const QPointF global = event->globalPosition();
        // The position is mapped anew since the original one is relative to the dialog. sendEvent
        // delivers at once, so a local event object is enough.
        QWheelEvent forwarded(target->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(),
                              event->buttons(), event->modifiers(), event->phase(), event->inverted());
        QApplication::sendEvent(target, &forwarded);
    }
    event->accept();
}
