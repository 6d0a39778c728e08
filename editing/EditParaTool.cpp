// CEditParaTool: state, life with the host and the documents, geometry and shared steps.
#include "editing/EditParaTool.h"

#include <QMessageBox>
#include <QPolygon>
#include <QRegion>

#include "services/LangService.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/IUndoManager.h"
#include "editing/EditClipboard.h"
#include "editing/EditSelItem.h"
#include "editing/ImageObjectHandler.h"
#include "editing/ParaUndo.h"
#include "editing/PageStructureWatch.h"
#include "editing/ParagraphCommit.h"
#include "editing/ParagraphRefusal.h"
#include "editing/PathObjectHandler.h"
#include "editing/TextFormatPane.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_Paragraph.h"

namespace {

// Handles of the edited paragraph: 12-pixel squares on the corners and edge middles of its box
// grown by 8, clear of the text near the box's edges.
constexpr int kHandleSize = 12;
constexpr int kHandleOffset = 8;

QRect SquareAround(int x, int y, int size)
{
    return QRect(x - size / 2, y - size / 2, size, size);
}

}  // namespace

CEditParaTool::CEditParaTool() = default;

CEditParaTool::~CEditParaTool()
{
    CloseTextPane();
    delete m_imageHandler;
    delete m_pathHandler;
    delete m_clipboard;
    delete m_pageWatch;
}

void CEditParaTool::SetHost(IHost* host)
{
    m_host = host;
    m_imageHandler = new CImageObjectHandler(host);
    m_pathHandler = new CPathObjectHandler(host);
    m_clipboard = new CEditClipboard;
    if (host) {
        host->AddPageObjectHandler(m_imageHandler);
        host->AddPageObjectHandler(m_pathHandler);
        host->AddDocumentListener(this);
        m_pageWatch = new CPageStructureWatch([this](IDocument* document) { LetGoOfPages(document); });
        host->AddDocObserver(m_pageWatch);
    }
}

void CEditParaTool::LetGoOfPages(IDocument* document)
{
    const bool holds = (m_edit.page && m_edit.page->GetDocument() == document) ||
        (m_multiPage && m_multiPage->GetDocument() == document) ||
        (m_imageHandler && m_imageHandler->Pane());
    if (!holds)
        return;
    if (m_edit.page)
        m_edit.page->HideCaret();
    CommitDocument(document);
    CloseTextPane();
    if (m_imageHandler)
        m_imageHandler->CloseImagePane();
    ResetEditState();
    m_multiPage = nullptr;
    m_hoverPara = nullptr;
    m_rubberBand = QRect();
    m_movingMulti = false;
    m_buttonDown = false;
}

void CEditParaTool::ResetEditState()
{
    m_edit = ParaEditState();
    m_refusalTold = nullptr;
    m_noRoomTold = nullptr;
}

IDocument* CEditParaTool::ActiveDocument() const
{
    return m_host ? m_host->GetActiveDocument() : nullptr;
}

void CEditParaTool::ForgetObject(void* object, IPage* page)
{
    if (object && object == m_edit.para) {
        if (page)
            page->HideCaret();
        ClearTextHighlight();
    }
    if (object == m_hoverPara)
        m_hoverPara = nullptr;
    if (object == m_edit.para) {
        m_edit.para = nullptr;
        m_edit.anchor = m_edit.paintedEnd = m_edit.selEnd = -1;
        m_edit.phase = -1;
    }
}

int CEditParaTool::Activate(int)
{
    IDocument* document = ActiveDocument();
    if (!document)
        return 1;
    // The paragraphs are found before the first event reaches the tool.
    IPage* shown = nullptr;
    for (IPage* page : document->GetVisiblePages()) {
        page->GetStructAnalyser();
        shown = page;
    }
    document->ClearSelection();
    if (IPageView* view = shown ? shown->GetView() : nullptr)
        view->Invalidate();
    return 1;
}

void CEditParaTool::Deactivate(ITool*)
{
    IDocument* document = ActiveDocument();
    CloseTextPane();
    if (m_imageHandler)
        m_imageHandler->CloseImagePane();
    if (!document)
        return;
    document->ClearSelection();
    if (m_edit.page)
        m_edit.page->HideCaret();
    // Whatever is pending is written: edited and deleted paragraphs and changed objects of every
    // page, not only of the paragraph being edited.
    CommitDocument(document);
    IPage* first = document->GetPage(0);
    for (IPage* page : document->GetMadePages())
        page->ClearContentSelection();
    m_multiPage = nullptr;
    m_rubberBand = QRect();
    m_movingMulti = false;
    m_hoverPara = nullptr;
    ResetEditState();
    if (IPageView* view = first ? first->GetView() : nullptr)
        view->Invalidate();
}

void CEditParaTool::CommitDocument(IDocument* document)
{
    if (!document)
        return;
    // Only a page something asked for can have been edited.
    for (IPage* page : document->GetMadePages()) {
        if (page->GetFlags() == 0)
            continue;
        ParagraphCommit::CommitPage(page);
        if (page->GetFlags() & kPageTextChanged)
            page->ReloadTextPage();
    }
}

int CEditParaTool::EndParagraphEdit()
{
    IPage* page = m_edit.page;
    if (page) {
        page->HideCaret();
        if (page->GetFlags() & kPageContentChanged)
            ParagraphCommit::CommitPage(page);
    }
    m_edit.anchor = m_edit.paintedEnd = m_edit.selEnd = -1;
    return 1;
}

void CEditParaTool::DismissPopups(int)
{
    if (m_imageHandler)
        m_imageHandler->HideImagePane();
    CloseTextPane();
}

void CEditParaTool::CloseTextPane()
{
    if (m_textPane) {
        // The pane may be the one whose key or click brought us here: it goes once that is over.
        m_textPane->hide();
        m_textPane->deleteLater();
    }
    m_textPane = nullptr;
}

void CEditParaTool::OnDocumentActivated(IDocument* document)
{
    // A tab switch touches the pages on screen only: a book may hold many thousands.
    if (document)
        for (IPage* page : document->GetVisiblePages())
            page->GetStructAnalyser();
    if (m_host && m_host->GetCurrentTool() == this && m_edit.page)
        m_edit.page->HideCaret();
    ResetEditState();
    m_hoverPara = nullptr;
}

void CEditParaTool::OnDocumentDeactivated(IDocument* document)
{
    if (m_edit.page && m_edit.page->GetDocument() == document) {
        m_edit.page->HideCaret();
        CommitDocument(document);
    }
    ResetEditState();
    m_hoverPara = nullptr;
    m_multiPage = nullptr;
    CloseTextPane();
    if (m_imageHandler)
        m_imageHandler->CloseImagePane();
}

void CEditParaTool::OnDocumentClosing(IDocument* document)
{
    if (m_edit.page && m_edit.page->GetDocument() == document)
        ResetEditState();
    if (m_multiPage && m_multiPage->GetDocument() == document)
        m_multiPage = nullptr;
    m_hoverPara = nullptr;
    CloseTextPane();
    if (m_imageHandler)
        m_imageHandler->CloseImagePane();
}

void CEditParaTool::OnBeforeSave(IDocument* document)
{
    // What the user sees is what is saved: pending text and object changes are written first.
    CommitDocument(document);
    // The saved file is taken up again and the page view builds its pages anew.
    LetGoOfPages(document);
}

bool CEditParaTool::CheckRights(IPage* page)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    if (!document)
        return false;
    int modify = 1, assemble = 1, annotate = 1, fill = 1, copy = 1, extract = 1, editAnnots = 1;
    document->GetPermissions(&modify, &assemble, &annotate, &fill, &copy, &extract, &editAnnots);
    if (modify)
        return true;
    document->AskOwnerPassword();
    if (document->HasOwnerRights())
        return true;
    QString text = LoadLangString("OrvendPDF", 34135);
    if (text.isEmpty())
        text = LangText(34135);
    IPageView* view = page->GetView();
    QMessageBox::information(view ? view->GetWindow() : nullptr, QString(), text);
    return false;
}

bool CEditParaTool::EditRefused(IPage* page, IPD_Paragraph* para, bool always)
{
    const int refusal = para ? para->GetEditRefusal() : PD_PARA_EDITABLE;
    if (refusal == PD_PARA_EDITABLE)
        return false;
    if (always || m_refusalTold != para) {
        m_refusalTold = para;
        IPageView* view = page ? page->GetView() : nullptr;
        ShowParagraphRefusal(view ? view->GetWindow() : nullptr, refusal);
    }
    return true;
}

void CEditParaTool::TellIfNoRoom(IPage* page, IPD_Paragraph* para)
{
    // "The text does not fit: the paragraph would run into the text below it."
    constexpr unsigned kNoRoomTextId = 63800;
    if (!para || !para->LastEditRanIntoText() || m_noRoomTold == para)
        return;
    m_noRoomTold = para;
    IPageView* view = page ? page->GetView() : nullptr;
    QMessageBox::information(view ? view->GetWindow() : nullptr, QStringLiteral("OrvendPDF"),
                             LoadLangString("OrvendPDF", kNoRoomTextId));
}

IDocItem* CEditParaTool::SelectedObjectItem(IPage* page) const
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    IDocItem* item = document && document->GetSelectionCount() > 0 ? document->GetSelection(0) : nullptr;
    if (!item || item->GetPage() != page || !item->GetObject())
        return nullptr;
    const QString name = item->GetHandlerName();
    return name == QLatin1String("ImgObj") || name == QLatin1String("PathObj") ? item : nullptr;
}

CPageObjectHandler* CEditParaTool::HandlerFor(IPD_PageObject* object) const
{
    if (!object)
        return nullptr;
    if (object->IsImage())
        return m_imageHandler;
    return object->IsPath() ? m_pathHandler : nullptr;
}

// ---------------------------------------------------------------- geometry

QRect CEditParaTool::ParagraphBox(IPage* page, IPD_Paragraph* para) const
{
    if (!page || !para)
        return QRect();
    float quad[8];
    para->GetQuad(quad);
    QPolygon corners;
    for (int i = 0; i < 4; ++i) {
        QPoint device;
        page->PageToDevicePoint(PointF{quad[2 * i], quad[2 * i + 1]}, &device);
        corners << device;
    }
    return corners.boundingRect();
}

QRect CEditParaTool::HandleFrame(const QRect& box)
{
    return box.adjusted(-kHandleOffset, -kHandleOffset, kHandleOffset, kHandleOffset);
}

QRect CEditParaTool::HandleRect(const QRect& box, int handle)
{
    // The squares that take the press are the squares drawn (DrawParagraphFrame): handles drawn
    // on the box itself but hit 8 pixels further out left a press on a drawn corner to the frame
    // band, which moved the paragraph.
    const QRect b = HandleFrame(box);
    const int left = b.left(), right = b.right(), top = b.top(), bottom = b.bottom();
    const int midX = left + b.width() / 2, midY = top + b.height() / 2;
    const QPoint centres[8] = {{left, bottom}, {midX, bottom}, {right, bottom}, {right, midY},
                               {right, top},   {midX, top},    {left, top},     {left, midY}};
    return SquareAround(centres[handle].x(), centres[handle].y(), kHandleSize);
}

IPD_Paragraph* CEditParaTool::ParagraphAt(IPage* page, const QPoint& point, int tolerance)
{
    IPD_LogicalStructAnalyser* analyser = page ? page->GetStructAnalyser() : nullptr;
    if (!analyser)
        return nullptr;
    IPD_Paragraph* best = nullptr;
    float bestArea = 0;
    for (int i = analyser->CountParagraphs() - 1; i >= 0; --i) {
        IPD_Paragraph* para = analyser->GetParagraph(i);
        if (!para)
            continue;
        const int grow = para->GetOrientation() == 0 ? tolerance : 0;
        if (!ParagraphBox(page, para).adjusted(-grow, -grow, grow, grow).contains(point))
            continue;
        float quad[8];
        para->GetQuad(quad);
        const float area = std::fabs((quad[2] - quad[0]) * (quad[7] - quad[1]));
        if (!best || area < bestArea) {
            best = para;
            bestArea = area;
        }
    }
    return best;
}

CEditParaTool::FrameHit CEditParaTool::HitParagraphFrame(IPage* page, const QPoint& point)
{
    FrameHit hit;
    hit.para = ParagraphAt(page, point, 14);
    if (!hit.para || hit.para->GetOrientation() != 0)
        return hit;
    const QRect box = ParagraphBox(page, hit.para);
    hit.inside = box.contains(point);
    for (int i = 0; i < 8 && hit.handle < 0; ++i)
        if (HandleRect(box, i).contains(point))
            hit.handle = i;
    const bool inBand = box.adjusted(-14, -14, 14, 14).contains(point) && !box.adjusted(4, 4, -4, -4).contains(point);
    hit.frame = inBand && hit.handle < 0;
    return hit;
}

IPD_PageObject* CEditParaTool::HitObject(IPage* page, const QPoint& point)
{
    if (IDocItem* item = SelectedObjectItem(page)) {
        auto* object = static_cast<IPD_PageObject*>(item->GetObject());
        CPageObjectHandler* handler = HandlerFor(object);
        if (handler && handler->HitTest(object, page, point))
            return object;
    }
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine)
        return nullptr;
    PointF at;
    page->DeviceToPagePoint(point, &at);
    IPD_PageObject* object = engine->FindObjectAt(at);
    if (!object)
        return nullptr;
    // Objects painted under a paragraph's text keep out of its way, except a path lying wholly
    // inside the paragraph (a rule or a box of the text itself).
    IPD_LogicalStructAnalyser* analyser = page->GetStructAnalyser();
    IPD_Paragraph* para = analyser ? analyser->ParagraphAt(&at) : nullptr;
    if (para && engine->IndexOfObject(object) < para->GetPageObjectIndex()) {
        float quad[8];
        para->GetQuad(quad);
        FloatRect bounds;
        object->GetBounds(&bounds);
        const bool inside = object->IsPath() && bounds.left > quad[0] && bounds.right < quad[2] &&
            bounds.bottom > quad[1] && bounds.top < quad[7];
        if (!inside)
            return nullptr;
    }
    return object;
}

CEditSelectionEntry* CEditParaTool::HitEditItem(IPage* page, const QPoint& point)
{
    for (int i = 0; page && i < page->GetContentSelectionCount(); ++i) {
        auto* item = static_cast<CEditSelItem*>(page->GetContentSelection(i));
        QRect box;
        if (item->GetKind() == CEditSelItem::kParagraph) {
            box = ParagraphBox(page, static_cast<IPD_Paragraph*>(item->Object()));
        } else {
            box = CPageObjectHandler::DeviceRect(page, static_cast<IPD_PageObject*>(item->Object()));
        }
        if (box.adjusted(-8, -8, 8, 8).contains(point))
            return item;
    }
    return nullptr;
}

void CEditParaTool::AddEditItemAt(IPage* page, const QPoint& point)
{
    if (IPD_Paragraph* para = ParagraphAt(page, point, 2)) {
        page->AddContentSelection(new CEditSelItem(CEditSelItem::kParagraph, para));
    } else if (IPD_Page* engine = page->GetEnginePage()) {
        PointF at;
        page->DeviceToPagePoint(point, &at);
        IPD_PageObject* object = engine->FindObjectAt(at);
        if (object && (object->IsImage() || object->IsPath()))
            page->AddContentSelection(
                new CEditSelItem(object->IsImage() ? CEditSelItem::kImage : CEditSelItem::kPath, object));
    }
    if (IPageView* view = page->GetView())
        view->Invalidate();
}

void CEditParaTool::RepaintParagraph(IPage* page, IPD_Paragraph* para, const QRect& extra)
{
    IPageView* view = page ? page->GetView() : nullptr;
    if (!view)
        return;
    // The frame and its handles lie up to 14 pixels outside the box.
    QRect dirty = ParagraphBox(page, para).adjusted(-20, -20, 20, 20);
    if (!extra.isEmpty())
        dirty = dirty.united(extra);
    view->InvalidateRect(dirty.left(), dirty.top(), dirty.left() + dirty.width(), dirty.top() + dirty.height());
}

bool CEditParaTool::HasSelection() const
{
    return m_edit.anchor >= 0 && m_edit.selEnd >= 0 && m_edit.anchor != m_edit.selEnd;
}

void CEditParaTool::OrderedSelection(int* from, int* to) const
{
    *from = std::min(m_edit.anchor, m_edit.selEnd);
    *to = std::max(m_edit.anchor, m_edit.selEnd);
}

QRegion CEditParaTool::SelectionRegion(int from, int to) const
{
    QRegion region;
    if (!m_edit.para || !m_edit.page || from < 0 || to < 0 || from == to)
        return region;
    const int count = m_edit.para->CountRangeRects(from, to);
    for (int i = 0; i < count; ++i) {
        float quad[8];
        if (m_edit.para->GetRangeRect(i, quad) != 0)
            continue;
        QPolygon polygon;
        for (int c = 0; c < 4; ++c) {
            QPoint device;
            m_edit.page->PageToDevicePoint(PointF{quad[2 * c], quad[2 * c + 1]}, &device);
            polygon << device;
        }
        region += QRegion(polygon);
    }
    return region;
}

void CEditParaTool::ClearTextHighlight()
{
    if (!m_edit.para || m_edit.phase != kPhaseText || m_edit.anchor < 0)
        return;
    const QRegion current = SelectionRegion(m_edit.anchor, m_edit.selEnd);
    m_edit.paintedEnd = m_edit.selEnd = -1;
    if (IPageView* view = m_edit.page ? m_edit.page->GetView() : nullptr)
        if (!current.isEmpty())
            view->InvalidateRgn(current);
}

// ---------------------------------------------------------------- undo records

CParaEditUndo* CEditParaTool::NewParaRecord(IPage* page)
{
    return new CParaEditUndo(page ? page->GetDocument() : nullptr, page);
}

void CEditParaTool::AddRecord(IPage* page, CParaEditUndo* record)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    IUndoManager* undo = document ? document->GetUndoManager() : nullptr;
    // An edit that changed nothing is no step to take back.
    if (!undo || !record->HasChange()) {
        record->Release();
        return;
    }
    undo->Add(record);
}
