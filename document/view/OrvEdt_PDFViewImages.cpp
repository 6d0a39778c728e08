// COrvEdt_PDFView: pictures dropped on the main window become image objects of the current page.
#include "document/view/OrvEdt_PDFView.h"

#include <QStringList>

#include "app/Host.h"
#include "contracts/IDocument.h"
#include "contracts/IUndoManager.h"
#include "document/undo/ContentObjectUndo.h"
#include "document/items/ContentDocItem.h"
#include "document/view/ImagePlacement.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_PageObject.h"

bool COrvEdt_PDFView::InsertImages(const QStringList& paths)
{
    IPage* page = m_currentPage >= 0 ? GetPage(m_currentPage) : nullptr;
    if (paths.isEmpty() || !page || !m_document)
        return false;
    m_document->ClearSelection();
    // The first picture's upper-left corner: the middle of the page or of the window, whichever
    // lies further up and left, so that it is in sight.
    QRect pageRect;
    page->GetDisplayRect(&pageRect, 0);
    const QPoint client = viewport()->rect().center();
    QPoint anchor(std::min(pageRect.center().x(), client.x()), std::min(pageRect.center().y(), client.y()));
    bool placed = false;
    for (const QString& path : paths) {
        PointF topLeft;
        page->DeviceToPagePoint(anchor, &topLeft);
        IPD_PageObject* object = ImagePlacement::PlaceImageFile(page, path, topLeft);
        if (!object)
            continue;
        placed = true;
        FloatRect bounds;
        object->GetBounds(&bounds);
        QRect shown;
        page->PageToDeviceRect(bounds, &shown);
        anchor.setY(shown.bottom() + 1);
        if (IUndoManager* undo = m_document->GetUndoManager())
            undo->Add(new CObjectAddUndo(m_document, page, object));
        if (CHost* host = Host())
            host->SetCurrentTool("EditPara", 1);
        CContentDocItem item(object, page);
        m_document->AddSelection(&item);
    }
    if (!placed)
        return false;
    page->SetFlags(page->GetFlags() | kPageObjectsChanged);
    RefreshView();
    Invalidate();
    m_document->SetModified(1);
    return true;
}
