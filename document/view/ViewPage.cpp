#include "document/view/ViewPage.h"

#include <QPoint>
#include <QRegion>

#include "contracts/IAnnotHandler.h"
#include "contracts/IDocItem.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "document/view/EditSelectionEntry.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewLayout.h"
#include "document/view/PageViewPages.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"

namespace {

// An identity matrix held for the length of one transform.
EngineRef<IPD_Matrix> NewMatrix()
{
    return EngineRef<IPD_Matrix>(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
}

QRect RectFromEdges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

}  // namespace

CViewPage::CViewPage(IDocument* document) : m_document(document)
{
}

CViewPage::~CViewPage()
{
    ClearContentSelection();
    // The annotation list belongs to the engine page, which frees it when released.
    m_annotList = nullptr;
    ReleaseEngineObjects();
}

int CViewPage::GetIndex()
{
    return m_view ? m_view->IndexOfPage(this) : -1;
}

void CViewPage::SetEnginePage(IPD_Page* page)
{
    if (page == m_enginePage.get())
        return;
    // An analyser edits the page it read: left on the old one, every edit would be refused as if
    // the page could not be rewritten.
    m_structAnalyser.reset();
    m_textPage.reset();
    m_textPageStale = true;
    m_enginePage.reset(page);
}

IPD_Page* CViewPage::GetEnginePage()
{
    if (m_enginePage || !m_document || !m_document->GetEngineDocument())
        return m_enginePage.get();
    const int index = GetIndex();
    if (index < 0)
        return nullptr;
    m_enginePage.reset(m_document->GetEngineDocument()->GetPage(index));
    return m_enginePage.get();
}

void CViewPage::GetDisplayMatrix(IPD_Matrix* out)
{
    const int index = GetIndex();
    if (m_view && index >= 0)
        m_view->GetPageDisplayMatrix(index, out, m_view->Layout().GetRotation());
}

void CViewPage::GetSize(float* width, float* height)
{
    *width = m_enginePage ? m_enginePage->GetWidth() : 0.0f;
    *height = m_enginePage ? m_enginePage->GetHeight() : 0.0f;
}

int CViewPage::GetRect(QRect* out)
{
    return GetDisplayRect(out, 0);
}

int CViewPage::GetDisplayRect(QRect* out, int flag)
{
    if (!m_view)
        return 0;
    m_view->GetPageViewRect(this, out, flag);
    return 1;
}

void CViewPage::DeviceToPageRect(const QRect& rect, FloatRect* out)
{
    EngineRef<IPD_Matrix> display = NewMatrix();
    EngineRef<IPD_Matrix> inverse = NewMatrix();
    GetDisplayMatrix(display.get());
    inverse->SetReverse(display.get());
    FloatRect r{static_cast<float>(rect.left()), static_cast<float>(rect.top()),
                static_cast<float>(rect.left() + rect.width()), static_cast<float>(rect.top() + rect.height())};
    inverse->TransformRect(r);
    *out = r;
}

void CViewPage::DeviceToPagePoint(const QPoint& point, PointF* out)
{
    EngineRef<IPD_Matrix> display = NewMatrix();
    EngineRef<IPD_Matrix> inverse = NewMatrix();
    GetDisplayMatrix(display.get());
    inverse->SetReverse(display.get());
    PointF p{static_cast<float>(point.x()), static_cast<float>(point.y())};
    inverse->TransformPoint(p);
    *out = p;
}

void CViewPage::PageToDeviceRect(const FloatRect& rect, QRect* out)
{
    EngineRef<IPD_Matrix> display = NewMatrix();
    GetDisplayMatrix(display.get());
    FloatRect r = rect;
    display->TransformRect(r);
    int left = RoundToDevice(r.left), right = RoundToDevice(r.right);
    int top = RoundToDevice(r.top), bottom = RoundToDevice(r.bottom);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    *out = RectFromEdges(left, top, right, bottom);
}

void CViewPage::PageToDevicePoint(const PointF& point, QPoint* out)
{
    EngineRef<IPD_Matrix> display = NewMatrix();
    GetDisplayMatrix(display.get());
    PointF p = point;
    display->TransformPoint(p);
    *out = QPoint(RoundToDevice(p.x), RoundToDevice(p.y));
}

void CViewPage::ShowCaret(const PointF* from, const PointF* to)
{
    if (m_view)
        m_view->ShowCaret(this, from, to);
}

void CViewPage::HideCaret()
{
    if (m_view)
        m_view->DeleteCaret();
}

IPD_TextPage* CViewPage::GetTextPage()
{
    if (!m_textPage && m_enginePage) {
        m_textPage.reset(m_enginePage->GetTextPage());
        if (m_textPage)
            m_textPage->Load();
    }
    m_textPageStale = false;
    return m_textPage.get();
}

void CViewPage::SetTextSelection(int from, int to)
{
    m_previousFrom = m_selectionFrom;
    m_previousTo = m_selectionTo;
    const bool clearing = from == -1 && to == -1;
    if (clearing) {
        if (m_selectionFrom == -1 && m_selectionTo == -1)
            return;
        // A page out of sight keeps nothing to repaint later.
        if (!m_visible)
            m_previousFrom = m_previousTo = -1;
    }
    m_selectionFrom = from;
    m_selectionTo = to;
    RepaintSelectionChange(clearing);
}

void CViewPage::RepaintSelectionChange(bool cleared)
{
    QRegion previous;
    QRegion current;
    GetSelectionRegions(&previous, &current);
    if ((previous.isEmpty() && current.isEmpty()) || !m_visible)
        return;
    if (cleared)
        m_previousFrom = m_previousTo = -1;
    if (IPageView* view = GetView()) {
        // The page view paints every selection in its paint pass; only the part that changed
        // needs repainting.
        const QRegion changed = current.xored(previous);
        if (!changed.isEmpty())
            view->InvalidateRgn(changed);
    }
}

void CViewPage::GetTextSelection(int* from, int* to)
{
    *from = m_selectionFrom;
    *to = m_selectionTo;
}

void CViewPage::ReleaseEngineObjects()
{
    m_textPage.reset();
    m_textPageStale = false;
    m_structAnalyser.reset();
    if (m_enginePage) {
        // The page frees its annotation list with itself.
        m_annotList = nullptr;
        m_enginePage.reset();
    }
}

void CViewPage::ReloadTextPage()
{
    // Read again when next asked for: Replace all changes many pages nobody reads right away.
    m_textPage.reset();
    m_textPageStale = true;
}

IPD_TextPage* CViewPage::ReadTextPage()
{
    return m_textPageStale ? GetTextPage() : m_textPage.get();
}

IPageView* CViewPage::GetView()
{
    return m_view ? &m_view->PageView() : nullptr;
}

QRegion CViewPage::RangeRegion(int from, int to)
{
    QRegion region;
    IPD_TextPage* text = from == -1 && to == -1 ? nullptr : ReadTextPage();
    if (!text)
        return region;
    const int count = text->CountRangeRects(from, to);
    for (int i = 0; i < count; ++i) {
        FloatRect r;
        text->GetRangeRect(i, &r);
        QRect device;
        PageToDeviceRect(r, &device);
        region += device;
    }
    return region;
}

int CViewPage::GetSelectionRegions(QRegion* previous, QRegion* current)
{
    if (!m_textPage && !m_textPageStale)
        return 0;
    if (m_selectionFrom == -1 && m_selectionTo == -1 && m_previousFrom == -1 && m_previousTo == -1)
        return 0;
    *current = RangeRegion(m_selectionFrom, m_selectionTo);
    *previous = RangeRegion(m_previousFrom, m_previousTo);
    return 1;
}

IPD_LogicalStructAnalyser* CViewPage::GetStructAnalyser()
{
    if (m_structAnalyser || !m_enginePage)
        return m_structAnalyser.get();
    // The analyser reads the page's content itself: the page is parsed (its display list
    // recorded, which editing does not use) only to tell a page whose text cannot be read from
    // one that cannot be read at all, which has no analyser.
    m_structAnalyser.reset(PDSDK_CreateLogicalStructAnalyser());
    if (m_structAnalyser && m_structAnalyser->Analyse(m_enginePage.get()) != PD_OK && !m_enginePage->IsParsed() &&
        m_enginePage->Parse() != PD_OK)
        m_structAnalyser.reset();
    return m_structAnalyser.get();
}

IPD_AnnotList* CViewPage::GetAnnotList()
{
    if (!m_annotList && m_enginePage)
        m_annotList = m_enginePage->GetAnnotList();
    return m_annotList;
}

bool CViewPage::ReleaseUnusedEnginePage()
{
    if (!m_enginePage || m_annotList || m_structAnalyser || m_textPage || m_selectionFrom >= 0 ||
        !m_contentSelection.isEmpty() || m_enginePage->IsParsed())
        return false;
    m_enginePage.reset();
    return true;
}

void CViewPage::ReleaseAnnotList()
{
    if (m_annotList) {
        m_annotList->Release();
        m_annotList = nullptr;
    }
}

int CViewPage::IsObjectSelected(void* object)
{
    return m_document ? m_document->IsSelected(object) : 0;
}

int CViewPage::IsObjectInSelection(void* object)
{
    return IsObjectSelected(object);
}

int CViewPage::AddContentSelection(CEditSelectionEntry* entry)
{
    m_contentSelection.append(entry);
    return static_cast<int>(m_contentSelection.size()) - 1;
}

CEditSelectionEntry* CViewPage::GetContentSelection(int index)
{
    return (index >= 0 && index < m_contentSelection.size()) ? m_contentSelection.at(index) : nullptr;
}

int CViewPage::RemoveContentSelection(int kind, long long object)
{
    for (qsizetype i = 0; i < m_contentSelection.size(); ++i) {
        CEditSelectionEntry* entry = m_contentSelection.at(i);
        if (entry->GetKind() == kind && entry->GetObjectKey() == object) {
            m_contentSelection.removeAt(i);
            return 1;
        }
    }
    return 0;
}

void CViewPage::ClearContentSelection()
{
    for (CEditSelectionEntry* entry : m_contentSelection)
        entry->Release();
    m_contentSelection.clear();
}

int CViewPage::IsInContentSelection(int kind, long long object)
{
    for (CEditSelectionEntry* entry : m_contentSelection)
        if (entry->GetKind() == kind && entry->GetObjectKey() == object)
            return 1;
    return 0;
}

int CViewPage::NewRandomNumber()
{
    // Ids of inserted content must not repeat within a document: the document's view keeps the
    // numbers drawn. A page outside any view has no document-wide pool to keep.
    if (m_view)
        return m_view->Pages().ContentIds().Draw();
    return CContentIdPool().Draw();
}

int CViewPage::AddBookmark(const QString& title, float x, float y, float zoom)
{
    const int index = GetIndex();
    return (m_view && index >= 0) ? m_view->AddBookmark(index, title, x, y, zoom) : 0;
}

IPD_Annot* CViewPage::HitTestAnnot(const QPoint& viewPoint, QString* typeName)
{
    PointF point{-1, -1};
    DeviceToPagePoint(viewPoint, &point);
    IPD_AnnotList* list = GetAnnotList();
    if (!list)
        return nullptr;
    IHost* host = m_view ? m_view->Host() : nullptr;
    for (int i = list->Count() - 1; i >= 0; --i) {
        IPD_Annot* annot = list->GetAnnot(i);
        if (!annot)
            continue;
        bool hit = false;
        if (IsObjectSelected(annot)) {
            // A selected annotation answers for its frame too: its handler decides, else its
            // rectangle, edges included.
            IAnnotHandler* handler = host ? host->GetAnnotHandlerByType(annot->GetSubtype()) : nullptr;
            if (handler) {
                hit = handler->HitTest(this, annot, viewPoint) != 0;
            } else {
                const FloatRect r = annot->GetRect();
                hit = point.x >= r.left && point.x <= r.right && point.y >= r.bottom && point.y <= r.top;
            }
        }
        if (!hit)
            hit = annot->HitTest(point.x, point.y) != 0;
        if (hit) {
            if (typeName)
                *typeName = QStringLiteral("Annot");
            return annot;
        }
    }
    return nullptr;
}

void CViewPage::DrawAnnotations(QPainter* painter)
{
    IHost* host = m_view ? m_view->Host() : nullptr;
    if (!host || !m_document)
        return;
    // Only a selected annotation has anything to show over the page, so the selection is walked
    // rather than the page's whole list on every paint. The list is not asked for: taken, it would
    // keep the page loaded, with its annotations and what they made, for as long as the view lives,
    // and a selected annotation came from it already.
    for (int i = 0; i < m_document->GetSelectionCount(); ++i) {
        IDocItem* item = m_document->GetSelection(i);
        if (!item || item->GetPage() != this || item->GetTypeName() != QLatin1String("Annot"))
            continue;
        auto* annot = static_cast<IPD_Annot*>(item->GetObject());
        if (IAnnotHandler* handler = annot ? host->GetAnnotHandlerByType(annot->GetSubtype()) : nullptr)
            handler->Draw(annot, this, painter);
    }
}

void CViewPage::GetSelectedText(QString* out)
{
    IPD_TextPage* page = m_selectionFrom == -1 && m_selectionTo == -1 ? nullptr : ReadTextPage();
    if (!page)
        return;
    const char* text = page->GetTextRange(m_selectionFrom, m_selectionTo);
    if (text)
        *out = QString::fromUtf8(text);
}
