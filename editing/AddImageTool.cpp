/*
 * Carries a picture from the file dialog to a click on the page. Activation checks the permission
 * and loads a reduced preview, mouse moves shift that preview and repaint around it, and the click
 * places the file itself through the stored path. Path and preview are the state these steps
 * share; the click and deactivation both drop them.
 */
#include "editing/AddImageTool.h"

#include <QImageReader>
#include <QMessageBox>
#include <QPainter>

#include "services/LangService.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/IUndoManager.h"
#include "document/undo/ContentObjectUndo.h"
#include "document/items/ContentDocItem.h"
#include "document/view/ImagePlacement.h"
#include "editing/EditFileDialogs.h"
#include "engine/IPD_PageObject.h"

int CAddImageTool::Activate(int)
{
    IDocument* document = m_host ? m_host->GetActiveDocument() : nullptr;
    if (!document)
        return 1;
    int modify = 1, assemble = 1, annotate = 1, fill = 1, copy = 1, extract = 1, editAnnots = 1;
    document->GetPermissions(&modify, &assemble, &annotate, &fill, &copy, &extract, &editAnnots);
    if (!modify) {
        document->AskOwnerPassword();
        // The password prompt returns nothing here, so the owner rights are asked for afterwards
        // to learn whether editing is now allowed.
        if (!document->HasOwnerRights()) {
            QString text = LoadLangString("OrvendPDF", 34135);
            if (text.isEmpty())
                text = LangText(34135);
            QMessageBox::information(nullptr, QString(), text);
            return 1;
        }
    }
    const QString path = EditFileDialogs::ChooseImageToOpen(nullptr);
    // A cancelled dialog and a file that cannot be decoded end alike: the tool gives way to
    // "Hand".
    if (!path.isEmpty() && LoadImage(path))
        document->ClearSelection();
    else
        m_host->SetCurrentTool("Hand", 1);
    return 1;
}

bool CAddImageTool::LoadImage(const QString& path)
{
    Drop();
    if (path.isEmpty())
        return false;
    m_path = path;
    QImageReader reader(path);
    // Applies the orientation stored in the file, so that the preview is turned as the picture is
    // meant to be seen.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    // Each side is limited on its own: the preview only shows where the picture goes.
    m_preview = image.scaled(std::min(image.width(), kPreviewSide), std::min(image.height(), kPreviewSide),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return true;
}

void CAddImageTool::Drop()
{
    m_preview = QImage();
    m_path.clear();
}

void CAddImageTool::Deactivate(ITool*)
{
    Drop();
}

int CAddImageTool::OnMouseMove(IPage* page, unsigned, QPoint* point)
{
    const QPoint old = m_position;
    m_position = point ? *point : QPoint();
    if (m_preview.isNull())
        return 1;
    IPageView* view = page ? page->GetView() : nullptr;
    if (view) {
        // Covers the old and the new place, or the preview would leave a trail. Moving a 100 × 60
        // preview from (10, 10) to (30, 10) gives left -2 and right 142. The edges are computed as
        // left plus width because QRect::right() is one less.
        const QRect dirty =
            QRect(old, m_preview.size()).united(QRect(m_position, m_preview.size())).adjusted(-12, -12, 12, 12);
        view->InvalidateRect(dirty.left(), dirty.top(), dirty.left() + dirty.width(), dirty.top() + dirty.height());
    }
    return 1;
}

int CAddImageTool::DrawOverlay(IPage*, QPainter* painter)
{
    if (!m_preview.isNull() && painter)
        painter->drawImage(m_position, m_preview);
    return 1;
}

int CAddImageTool::OnLButtonDown(IPage* page, unsigned, QPoint* point)
{
    if (m_path.isEmpty())
        return 1;
    if (m_preview.isNull() || !page || !point)
        return 0;
    IDocument* document = page->GetDocument();
    PointF at;
    page->DeviceToPagePoint(*point, &at);
    IPD_PageObject* object = document ? ImagePlacement::PlaceImageFile(page, m_path, at) : nullptr;
    if (object) {
        if (IUndoManager* undo = document->GetUndoManager())
            undo->Add(new CObjectAddUndo(document, page, object));
        document->ClearSelection();
        // Must follow the placement, which reads m_path, since Deactivate empties it. The new
        // object is selected after the switch, when the old selection is already cleared.
        m_host->SetCurrentTool("EditPara", 1);
        CContentDocItem item(object, page);
        document->AddSelection(&item);
        if (IPageView* view = page->GetView()) {
            view->RefreshView();
            view->Invalidate();
        }
        document->SetModified(1);
        page->SetFlags(page->GetFlags() | kPageObjectsChanged);
    }
    // Runs after a failed placement too, so a further click finds an empty path and returns at the
    // top.
    Drop();
    return 1;
}
