#include "annotations/AnnotClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "annotations/AnnotChange.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotUndoSupport.h"
#include "annotations/IAnnotPaneHooks.h"
#include "services/LangService.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/undo/AnnotAddUndo.h"
#include "document/undo/AnnotDeleteUndo.h"
#include "document/undo/AnnotMoveUndo.h"
#include "document/items/AnnotDocItem.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_XmlElement.h"
#include "uikit/ProgressPopup.h"

const char* const CAnnotClipboard::kMimeType = "application/x-orvendpdf-annots+xml";

namespace {

// The permission bit of the engine document that allows annotating.
constexpr int kPermissionAnnotate = 0x20;
// The message shown when the document may not be modified.
constexpr unsigned kProtectedMessageId = 34135;

PointF g_pasteOffset{CAnnotClipboard::kPasteStep, CAnnotClipboard::kPasteStep};

// An XML tree held for one operation: the root frees its children.
using XmlTree = EngineRef<IPD_XmlElement>;

bool IsAnnotItem(IDocItem* item)
{
    return item && item->GetTypeName() == QLatin1String("Annot") && item->GetObject();
}

// Puts the element of one annotation, with the page attributes, under the root.
void AppendExport(IPD_XmlElement* root, IPD_Annot* annot, IPage* page)
{
    IPD_XmlElement* element = annot->ExportXml();
    if (!element)
        return;
    IPD_Page* enginePage = page ? page->GetEnginePage() : nullptr;
    if (enginePage) {
        const int index = page->GetIndex();
        if (index >= 0)
            element->SetAttrInt("PageIndex", index);
        element->SetAttrFloat("PageWidth", enginePage->GetWidth());
        element->SetAttrFloat("PageHeight", enginePage->GetHeight());
    }
    if (root->AppendChild(element) != 0)
        element->Release();
}

void TellDocumentChanged(IDocument* document)
{
    if (document)
        document->SetModified(1);
}

}  // namespace

PointF CAnnotClipboard::PasteOffset()
{
    return g_pasteOffset;
}

int CAnnotClipboard::CanCopy(IDocument* document, IDocItem* /*item*/)
{
    return (document && document->GetSelectionCount() > 0 &&
            document->GetSelection(0)->GetTypeName() == QLatin1String("Annot"))
        ? 1
        : 0;
}

QByteArray CAnnotClipboard::ExportSelection(IDocument* document)
{
    XmlTree root(PDSDK_NewXmlElement("", "Annots"));
    if (!root || !document)
        return QByteArray();
    for (int i = 0; i < document->GetSelectionCount(); ++i) {
        IDocItem* item = document->GetSelection(i);
        if (!IsAnnotItem(item))
            continue;
        auto* annot = static_cast<IPD_Annot*>(item->GetObject());
        // The page attributes are those of the annotation's own page, which a paste compares
        // with the page it lands on.
        AppendExport(root.get(), annot, item->GetPage());
        if (IPD_Annot* popup = annot->GetPopup())
            AppendExport(root.get(), popup, item->GetPage());
    }
    if (root->CountChildren() == 0)
        return QByteArray();
    const int size = root->OutputToBuffer(nullptr, -1);
    if (size <= 0)
        return QByteArray();
    QByteArray bytes(size, '\0');
    if (root->OutputToBuffer(bytes.data(), size) != size)
        return QByteArray();
    return bytes;
}

int CAnnotClipboard::Copy(IDocument* document, IDocItem* /*item*/)
{
    const QByteArray bytes = ExportSelection(document);
    if (bytes.isEmpty())
        return 0;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), bytes);
    QApplication::clipboard()->setMimeData(data);
    g_pasteOffset = PointF{kPasteStep, kPasteStep};
    return 1;
}

int CAnnotClipboard::Cut(IDocument* document, IDocItem* item)
{
    const int copied = Copy(document, item);
    Delete(document, item);
    return copied;
}

int CAnnotClipboard::CanPaste(IDocument* document)
{
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    return (engine && (engine->GetPermissions() & kPermissionAnnotate)) ? 1 : 0;
}

namespace {

// An annotation rebuilt from the clipboard and the element it came from.
struct Built {
    IPD_Annot* annot;
    IPD_XmlElement* element;
};

// The copied page's height as the clipboard tells it, when it is a height a page can have; else
// the target page's (the annotation then keeps its own place).
float CopiedPageHeight(IPD_XmlElement* element, float pageHeight)
{
    if (!element->HasAttr("PageHeight"))
        return pageHeight;
    const float copied = element->GetAttrFloat("PageHeight");
    return std::isfinite(copied) && copied > 0 && copied <= CAnnotClipboard::kMaxPageHeight ? copied : pageHeight;
}

// The progress window of a large paste, nothing for a small one.
class PasteProgress {
public:
    explicit PasteProgress(int steps)
    {
        if (steps < CAnnotClipboard::kPasteProgressFrom)
            return;
        m_window = std::make_unique<CProgressPopup>(QApplication::activeWindow(), LoadLangString("OrvendPDF", 63603));
        m_window->SetRange(0, steps, 1);
        m_window->BeginModal();
    }
    // Moves on by one step; false once the user cancelled.
    bool Step()
    {
        if (!m_window)
            return true;
        if (++m_done % 64 == 0) {
            m_window->SetPos(m_done);
            m_window->PumpMessages(true);
        }
        return !m_window->IsCancelled();
    }

private:
    std::unique_ptr<CProgressPopup> m_window;
    int m_done = 0;
};

}  // namespace

int CAnnotClipboard::Paste(IDocument* document)
{
    if (!document)
        return 0;
    document->ClearSelection();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const QString format = QString::fromLatin1(kMimeType);
    if (!data || !data->hasFormat(format))
        return 0;
    const QByteArray bytes = data->data(format);
    if (bytes.isEmpty() || bytes.size() > kMaxClipboardBytes)
        return 0;
    XmlTree root(PDSDK_ParseXmlFromBuf(bytes.constData(), int(bytes.size())));
    if (!root || qstrcmp(root->GetTag(), "Annots") != 0)
        return 0;
    int pageIndex = -1;
    IPage* page = document->GetCurrentPage(&pageIndex);
    IPD_Page* enginePage = page ? page->GetEnginePage() : nullptr;
    IPD_AnnotList* list = page ? page->GetAnnotList() : nullptr;
    IPD_Document* engine = document->GetEngineDocument();
    if (!enginePage || !list || !engine)
        return 0;

    // Every element is rebuilt first (the engine refuses what is not an annotation it makes);
    // a popup then belongs to the annotation before it. A paste takes at most kMaxPastedAnnots.
    const int elements = root->CountChildren();
    const int taken = std::min(elements, kMaxPastedAnnots);
    PasteProgress progress(2 * taken);
    std::vector<Built> built;
    for (int i = 0; i < taken; ++i) {
        if (!progress.Step())
            return 0;
        IPD_XmlElement* element = root->GetChild(i);
        if (IPD_Annot* annot = PDSDK_NewAnnotFromXML(element, engine))
            built.push_back({annot, element});
    }
    // Popups without their annotation belong to nobody and stay off the page.
    std::vector<IPD_Annot*> adding;
    std::vector<int> popupOf(built.size(), -1);  // index into built of the annotation's popup
    for (size_t i = 0; i < built.size(); ++i) {
        if (built[i].annot->GetSubtype() == PD_ANNOT_POPUP)
            continue;
        adding.push_back(built[i].annot);
        if (i + 1 < built.size() && built[i + 1].annot->GetSubtype() == PD_ANNOT_POPUP) {
            popupOf[i] = static_cast<int>(i + 1);
            adding.push_back(built[++i].annot);
        }
    }
    std::vector<int> results(adding.size(), PD_ERROR);
    if (!adding.empty())
        list->AddAnnots(adding.data(), static_cast<int>(adding.size()), results.data());
    std::vector<bool> onPage(built.size(), false);
    for (size_t i = 0, a = 0; i < built.size(); ++i)
        if (a < adding.size() && adding[a] == built[i].annot)
            onPage[i] = results[a++] == PD_OK;

    const float pageHeight = enginePage->GetHeight();
    IUndoManager* undo = document->GetUndoManager();
    undo->BeginGroup(QStringLiteral("Paste Annots"), 1);
    int pasted = 0;
    FloatRect changed{};
    bool anyChange = false;
    IPageView* view = page->GetView();
    for (size_t i = 0; i < built.size(); ++i) {
        if (!onPage[i] || built[i].annot->GetSubtype() == PD_ANNOT_POPUP)
            continue;
        progress.Step();  // the annotations are on the page now: no stopping half-way
        IPD_Annot* annot = built[i].annot;
        // The annotation keeps its distance from the top edge of the page.
        const float dx = g_pasteOffset.x;
        const float dy = g_pasteOffset.y + pageHeight - CopiedPageHeight(built[i].element, pageHeight);
        if (view)
            view->NotifyAnnotAdded(page, annot);
        annot->MoveBy(dx, dy);
        IPD_Annot* popup = nullptr;
        if (popupOf[i] >= 0 && onPage[popupOf[i]]) {
            popup = built[popupOf[i]].annot;
            annot->SetPopup(popup);
            popup->MoveBy(dx, dy);
            changed = anyChange ? AnnotHelpers::UniteRects(changed, popup->GetRect()) : popup->GetRect();
            anyChange = true;
        }
        changed = anyChange ? AnnotHelpers::UniteRects(changed, annot->GetRect()) : annot->GetRect();
        anyChange = true;
        CAnnotDocItem item(annot, page);
        item.SetHandlerName(AnnotTypeToHandlerName(annot->GetSubtype()));
        document->AddSelection(&item);
        AnnotUndo::Add(page, AnnotUndo::Make<CAnnotAddUndo>(page, annot, popup));
        ++pasted;
    }
    g_pasteOffset = PointF{g_pasteOffset.x + kPasteStep, g_pasteOffset.y - kPasteStep};
    root.reset();
    undo->EndGroup();
    if (pasted) {
        // One notice for the whole paste: the view records the page's annotations once.
        if (anyChange)
            CAnnotChange::Notify(page, changed);
        // A paste changes what the file holds.
        TellDocumentChanged(document);
        if (view)
            view->Invalidate();
    }
    if (elements > taken)
        QMessageBox::information(QApplication::activeWindow(), QStringLiteral("OrvendPDF"),
                                 LoadLangString("OrvendPDF", 63602).arg(taken));
    return pasted;
}

int CAnnotClipboard::Delete(IDocument* document, IDocItem* /*item*/)
{
    if (!document || document->GetSelectionCount() == 0)
        return 0;
    int modify = 0, assemble = 0, annotate = 0, fill = 0, copy = 0, extract = 0, edit = 0;
    document->GetPermissions(&modify, &assemble, &annotate, &fill, &copy, &extract, &edit);
    if (!modify) {
        QMessageBox::information(QApplication::activeWindow(), QString(),
                                 LoadLangString("OrvendPDF", kProtectedMessageId));
        return 0;
    }
    IUndoManager* undo = document->GetUndoManager();
    undo->BeginGroup(QStringLiteral("Delete Annots"), 1);
    int deleted = 0;
    IPage* lastPage = nullptr;
    for (int i = document->GetSelectionCount() - 1; i >= 0; --i) {
        IDocItem* item = document->GetSelection(i);
        IPage* page = item ? item->GetPage() : nullptr;
        IPD_AnnotList* list = page ? page->GetAnnotList() : nullptr;
        if (!IsAnnotItem(item) || !list)
            continue;
        auto* annot = static_cast<IPD_Annot*>(item->GetObject());
        IPD_Annot* popup = annot->GetPopup();
        // The note writes its text first, so that undoing the delete brings the text back too.
        if (m_panes)
            m_panes->ClosePopupNote(page, annot);
        if (IPageView* view = page->GetView())
            view->NotifyAnnotRemoved(page, annot);
        AnnotUndo::Add(page, AnnotUndo::Make<CAnnotDeleteUndo>(page, annot, popup));
        {
            CAnnotChange change(page, annot);
            list->RemoveAnnot(annot);
            change.Removed();
            if (popup)
                list->RemoveAnnot(popup);
        }
        document->RemoveSelection(item);
        lastPage = page;
        ++deleted;
    }
    undo->EndGroup();
    if (deleted) {
        document->SetModified(1);
        if (IPageView* view = lastPage->GetView())
            view->Invalidate();
    }
    return deleted;
}

int CAnnotClipboard::MoveSelection(IDocument* document, float dx, float dy)
{
    IUndoManager* undo = document->GetUndoManager();
    undo->BeginGroup(QStringLiteral("Move Annots"), 1);
    int moved = 0;
    for (int i = 0; i < document->GetSelectionCount(); ++i) {
        IDocItem* item = document->GetSelection(i);
        if (!IsAnnotItem(item) || !item->GetPage())
            continue;
        // The record names the annotation's own page, so that undo finds it there even when
        // another page is the current one.
        IPage* page = item->GetPage();
        auto* annot = static_cast<IPD_Annot*>(item->GetObject());
        CAnnotMoveUndo* record = AnnotUndo::Make<CAnnotMoveUndo>(page, annot);
        {
            CAnnotChange change(page, annot);
            annot->MoveBy(dx, dy);
        }
        if (record) {
            record->SetOffset(dx, dy);
            undo->Add(record);
        }
        ++moved;
    }
    undo->EndGroup();
    // A key move changes what the file holds.
    if (moved)
        TellDocumentChanged(document);
    return moved ? 1 : 0;
}

int CAnnotClipboard::OnKeyDown(IDocument* document, IDocItem* item, unsigned key, unsigned /*flags*/)
{
    if (!document)
        return 0;
    switch (key) {
    case Qt::Key_Delete: Delete(document, item); return 1;
    case Qt::Key_Up: return MoveSelection(document, 0, 1);
    // Page Up moves down as Down does, as it always has.
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return MoveSelection(document, 0, -1);
    case Qt::Key_Left: return MoveSelection(document, -1, 0);
    case Qt::Key_Right: return MoveSelection(document, 1, 0);
    default: return 0;
    }
}
