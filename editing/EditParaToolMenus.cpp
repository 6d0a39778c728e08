// CEditParaTool: the context menus (image, multi-selection, edit), their commands, the
// multi-selection of a whole page, the text pane and pictures placed from the edit menu.
#include "editing/EditParaTool.h"

#include <QMenu>
#include <QWidget>

#include "contracts/CommandIds.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/IUndoManager.h"
#include "document/undo/ContentObjectUndo.h"
#include "document/items/ContentDocItem.h"
#include "document/view/ImagePlacement.h"
#include "editing/EditFileDialogs.h"
#include "editing/EditSelItem.h"
#include "editing/ImageObjectHandler.h"
#include "editing/PathObjectHandler.h"
#include "editing/TextFormatPane.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_Paragraph.h"
#include "services/LangService.h"

namespace {

// The items' command ids are their text ids as well.
QAction* AddItem(QMenu* menu, unsigned id)
{
    QAction* action = menu->addAction(LoadLangString("OrvendPDF", id));
    action->setData(id);
    return action;
}

void FillMultiMenu(QMenu* menu, bool allSelected)
{
    AddItem(menu, cmd::kMultiDelete);
    menu->addSeparator();
    AddItem(menu, cmd::kMultiSelectAll)->setEnabled(!allSelected);
    AddItem(menu, cmd::kMultiDeselectAll)->setEnabled(allSelected);
}

}  // namespace

int CEditParaTool::OnRButtonUp(IPage* page, unsigned flags, QPoint* point)
{
    if (!page || !point)
        return 1;
    const QPoint pt = *point;
    if (IDocItem* item = SelectedObjectItem(page)) {
        auto* object = static_cast<IPD_PageObject*>(item->GetObject());
        if (object && object->IsImage() && m_imageHandler->HitTest(object, page, pt)) {
            QMenu menu;
            AddItem(&menu, cmd::kImageMenuCut);
            AddItem(&menu, cmd::kImageMenuCopy);
            AddItem(&menu, cmd::kImageMenuDelete);
            menu.addSeparator();
            AddItem(&menu, cmd::kImageMenuCrop);
            menu.addSeparator();
            AddItem(&menu, cmd::kImageMenuReplace);
            AddItem(&menu, cmd::kImageMenuExport);
            menu.addSeparator();
            AddItem(&menu, cmd::kImageMenuRotateLeft);
            AddItem(&menu, cmd::kImageMenuRotateRight);
            menu.addSeparator();
            AddItem(&menu, cmd::kImageMenuBringToFront);
            AddItem(&menu, cmd::kImageMenuSendToBack);
            ShowMenu(&menu, page, pt, object);
            return 1;
        }
    }
    if (page->GetContentSelectionCount() < 1) {
        IPD_Paragraph* para = ParagraphAt(page, pt, 6);
        QMenu menu;
        if (para && para != m_edit.para) {
            FillMultiMenu(&menu, m_allSelected);
        } else {
            const bool paragraph = para != nullptr;
            const bool text = HasSelection();
            AddItem(&menu, cmd::kEditMenuCut)->setEnabled(paragraph && text);
            AddItem(&menu, cmd::kEditMenuCopy)->setEnabled(paragraph && text);
            AddItem(&menu, cmd::kEditMenuPaste);
            AddItem(&menu, cmd::kEditMenuDelete)->setEnabled(paragraph);
            menu.addSeparator();
            AddItem(&menu, cmd::kEditMenuSelectAll)->setEnabled(!m_allSelected);
            AddItem(&menu, cmd::kEditMenuDeselectAll)->setEnabled(m_allSelected);
            if (!paragraph) {
                menu.addSeparator();
                AddItem(&menu, cmd::kEditMenuAddText);
                AddItem(&menu, cmd::kEditMenuAddImage);
            }
        }
        ShowMenu(&menu, page, pt, nullptr);
        // A picture just placed under the pointer takes the press that selects it.
        if (IDocItem* item = SelectedObjectItem(page)) {
            auto* object = static_cast<IPD_PageObject*>(item->GetObject());
            if (object && object->IsImage() && m_imageHandler->HitTest(object, page, pt))
                m_imageHandler->OnLButtonDown(page, object, flags, pt);
        }
    } else if (HitEditItem(page, pt)) {
        QMenu menu;
        FillMultiMenu(&menu, m_allSelected);
        ShowMenu(&menu, page, pt, nullptr);
    }
    return 1;
}

void CEditParaTool::ShowMenu(QMenu* menu, IPage* page, const QPoint& point, IPD_PageObject* object)
{
    IPageView* view = page->GetView();
    QWidget* window = view ? view->GetWindow() : nullptr;
    if (!window)
        return;
    QAction* chosen = menu->exec(window->mapToGlobal(point));
    if (chosen)
        RunMenuCommand(chosen->data().toUInt(), page, point, object);
}

int CEditParaTool::RunMenuCommand(unsigned commandId, IPage* page, const QPoint& point, IPD_PageObject* object)
{
    switch (commandId) {
    case cmd::kImageMenuCut: return Cut(page);
    case cmd::kImageMenuCopy: return Copy(page);
    case cmd::kImageMenuDelete: m_imageHandler->DeleteImage(page, object); return 1;
    case cmd::kImageMenuCrop: m_imageHandler->StartCrop(page, object); return 1;
    case cmd::kImageMenuReplace: m_imageHandler->ReplaceWithDialog(page, object); return 1;
    case cmd::kImageMenuExport: m_imageHandler->ExportWithDialog(page, object); return 1;
    case cmd::kImageMenuRotateLeft: m_imageHandler->RotateLeft(page, object); return 1;
    case cmd::kImageMenuRotateRight: m_imageHandler->RotateRight(page, object); return 1;
    case cmd::kImageMenuSendToBack: m_imageHandler->SendToBack(page, object); return 1;
    case cmd::kImageMenuBringToFront: m_imageHandler->BringToFront(page, object); return 1;
    case cmd::kMultiDelete: return DeleteSelection(page);
    case cmd::kMultiSelectAll: SelectAllEditItems(page); return 1;
    case cmd::kMultiDeselectAll: ClearMultiSelection(page); return 1;
    case cmd::kEditMenuCut: return Cut(page);
    case cmd::kEditMenuCopy: return Copy(page);
    case cmd::kEditMenuPaste: return Paste(page);
    case cmd::kEditMenuDelete: return DeleteSelection(page);
    case cmd::kEditMenuSelectAll:
        if (m_edit.para && ParagraphAt(page, point, 6) == m_edit.para) {
            m_allSelected = 1;
            m_edit.anchor = 0;
            m_edit.selEnd = m_edit.para->CountChars();
            m_edit.phase = kPhaseText;
            UpdateCaret();
            if (IPageView* view = page->GetView())
                view->Invalidate();
        } else {
            SelectAllEditItems(page);
        }
        return 1;
    case cmd::kEditMenuDeselectAll:
        if (m_edit.para && ParagraphAt(page, point, 6) == m_edit.para) {
            m_allSelected = 0;
            m_edit.anchor = m_edit.selEnd;
            UpdateCaret();
            if (IPageView* view = page->GetView())
                view->Invalidate();
        } else {
            ClearMultiSelection(page);
        }
        return 1;
    case cmd::kEditMenuAddText: return AddParagraphAt(page, point) ? 1 : 0;
    case cmd::kEditMenuAddImage: return AddImageAt(page, point);
    default: return 0;
    }
}

void CEditParaTool::SelectAllEditItems(IPage* page)
{
    if (!page)
        return;
    page->ClearContentSelection();
    if (IPD_LogicalStructAnalyser* analyser = page->GetStructAnalyser())
        for (int i = 0; i < analyser->CountParagraphs(); ++i)
            if (IPD_Paragraph* para = analyser->GetParagraph(i))
                page->AddContentSelection(new CEditSelItem(CEditSelItem::kParagraph, para));
    if (IPD_Page* engine = page->GetEnginePage())
        for (int i = 0; i < engine->CountObjects(); ++i) {
            IPD_PageObject* object = engine->GetObject(i);
            if (!object || object->IsText())
                continue;
            if (object->IsImage())
                page->AddContentSelection(new CEditSelItem(CEditSelItem::kImage, object));
            else if (object->IsPath())
                page->AddContentSelection(new CEditSelItem(CEditSelItem::kPath, object));
        }
    m_allSelected = 1;
    m_multiPage = page;
    if (IPageView* view = page->GetView())
        view->Invalidate();
}

void CEditParaTool::ClearMultiSelection(IPage* page)
{
    m_allSelected = 0;
    if (m_edit.para)
        EndParagraphEdit();
    ResetEditState();
    if (!page)
        return;
    page->ClearContentSelection();
    if (IPageView* view = page->GetView())
        view->Invalidate();
}

int CEditParaTool::AddImageAt(IPage* page, const QPoint& point)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    IPageView* view = page ? page->GetView() : nullptr;
    if (!document)
        return 0;
    const QString path = EditFileDialogs::ChooseImageToOpen(view ? view->GetWindow() : nullptr);
    if (path.isEmpty())
        return 1;
    document->ClearSelection();
    PointF at;
    page->DeviceToPagePoint(point, &at);
    IPD_PageObject* object = ImagePlacement::PlaceImageFile(page, path, at);
    if (!object)
        return 1;
    if (IUndoManager* undo = document->GetUndoManager())
        undo->Add(new CObjectAddUndo(document, page, object));
    document->ClearSelection();
    if (m_host)
        m_host->SetCurrentTool("EditPara", 1);
    CContentDocItem item(object, page);
    document->AddSelection(&item);
    if (view) {
        view->RefreshView();
        view->Invalidate();
    }
    page->SetFlags(page->GetFlags() | kPageObjectsChanged);
    document->SetModified(1);
    return 1;
}

void CEditParaTool::ShowTextPane(const QPoint& point)
{
    IPage* page = m_edit.page;
    IPD_Paragraph* para = m_edit.para;
    IPageView* view = page ? page->GetView() : nullptr;
    QWidget* window = view ? view->GetWindow() : nullptr;
    if (!window || !para || !m_host)
        return;
    if (!m_textPane)
        m_textPane = new CTextFormatPane(m_host, window);
    const int position = (m_edit.selEnd >= 0 && m_edit.selEnd != m_edit.anchor) ? m_edit.selEnd
        : m_edit.anchor >= 0                                                    ? m_edit.anchor
                                                                                : -1;
    if (position >= 0) {
        m_edit.format.color = para->GetColorAt(position);
        m_textPane->ShowFormat(m_edit.format.font, m_edit.format.size, para->GetAlignmentAt(position),
                               para->IsItalicAt(position), para->IsBoldAt(position), para->IsUnderlineAt(position),
                               m_edit.format.script, m_edit.format.color);
    }
    const QSize size = m_textPane->sizeHint();
    const QRect client = window->rect();
    QRect placed;
    if (position < 0) {
        QRect r = ParagraphBox(page, para);
        if (r.right() > client.right())
            r.translate(client.right() - r.right(), 0);
        if (r.left() < 0)
            r.translate(-r.left(), 0);
        const int left = r.left() + (r.width() - size.width()) / 2;
        int top = r.top() - 12 - size.height();
        if (top < 0)
            top = r.bottom() + 12;
        if (top + size.height() > client.bottom()) {
            top = point.y() - 12 - size.height();
            if (top < 0)
                top = point.y() + 12;
        }
        placed = QRect(QPoint(left, top), size);
    } else {
        int left = point.x() + 12;
        int top = point.y() - 24 - size.height();
        if (top < 0)
            top = 0;
        if (left + size.width() > client.right())
            left -= left + size.width() - client.right();
        placed = QRect(QPoint(left, top), size);
    }
    m_textPane->setGeometry(placed);
    m_textPane->show();
    m_textPane->raise();
}
