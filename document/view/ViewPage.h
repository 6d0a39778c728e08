#pragma once
// CViewPage: one page of an open document as one page view shows it. The page view makes one
// for a page when something first asks for that page, keeps it and deletes it with itself. The engine page, its text
// page, structure analyser and annotation list are taken on first need and kept; transforms are
// computed afresh on every call from the rectangle the viewer gives the page.
#include <QList>
#include <QRect>

#include "contracts/IPage.h"
#include "document/view/ContentIdPool.h"
#include "engine/EngineRef.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"

class COrvEdt_PDFView;
class IPD_Annot;
class QPainter;

class CViewPage : public IPage {
public:
    explicit CViewPage(IDocument* document);
    ~CViewPage() override;
    CViewPage(const CViewPage&) = delete;
    CViewPage& operator=(const CViewPage&) = delete;

    void SetView(COrvEdt_PDFView* view) { m_view = view; }
    // Where the view keeps this wrapper; the view moves it with its page. Only the view's own
    // look-up trusts it, after checking that the slot holds this wrapper.
    void SetIndexInView(int index) { m_indexInView = index; }
    int IndexInView() const { return m_indexInView; }
    // Takes a (possibly null) replacement engine page and gives back the old one; the text page
    // and the paragraphs read from the old page go with it.
    void SetEnginePage(IPD_Page* page);
    void SetVisible(int visible) { m_visible = visible; }

    int IsVisible() override { return m_visible; }
    int GetFlags() override { return m_flags; }
    void SetFlags(int flags) override { m_flags = flags; }
    int GetIndex() override;
    IPD_Page* GetEnginePage() override;
    void GetDisplayMatrix(IPD_Matrix* out) override;
    IDocument* GetDocument() override { return m_document; }
    void GetSize(float* width, float* height) override;
    int GetRect(QRect* out) override;
    int GetDisplayRect(QRect* out, int flag) override;

    void DeviceToPageRect(const QRect& rect, FloatRect* out) override;
    void DeviceToPagePoint(const QPoint& point, PointF* out) override;
    void PageToDeviceRect(const FloatRect& rect, QRect* out) override;
    void PageToDevicePoint(const PointF& point, QPoint* out) override;

    void ShowCaret(const PointF* from, const PointF* to) override;
    void HideCaret() override;

    IPD_TextPage* GetTextPage() override;
    void SetTextSelection(int from, int to) override;
    void GetTextSelection(int* from, int* to) override;
    void ReleaseEngineObjects() override;
    void ReloadTextPage() override;
    IPageView* GetView() override;
    int GetSelectionRegions(QRegion* previous, QRegion* current) override;
    IPD_LogicalStructAnalyser* GetStructAnalyser() override;
    IPD_AnnotList* GetAnnotList() override;
    int IsObjectSelected(void* object) override;
    int IsObjectInSelection(void* object) override;

    int GetSpareValue1() override { return m_spareValue1; }
    void SetSpareValue1(int value) override { m_spareValue1 = value; }
    long long GetSpareValue2() override { return m_spareValue2; }
    void SetSpareValue2(long long value) override { m_spareValue2 = value; }

    int AddContentSelection(CEditSelectionEntry* entry) override;
    int GetContentSelectionCount() override { return static_cast<int>(m_contentSelection.size()); }
    CEditSelectionEntry* GetContentSelection(int index) override;
    int RemoveContentSelection(int kind, long long object) override;
    void ClearContentSelection() override;
    int IsInContentSelection(int kind, long long object) override;

    int NewRandomNumber() override;
    int AddBookmark(const QString& title, float x, float y, float zoom) override;

    // The annotation under the view point, topmost first; typeName (may be null) becomes "Annot".
    IPD_Annot* HitTestAnnot(const QPoint& viewPoint, QString* typeName);
    // Lets the handlers of the page's selected annotations paint their selection frames, handles
    // and drag outlines. The annotations themselves are in the page the viewer rendered.
    void DrawAnnotations(QPainter* painter);
    // The selected text for Copy; out is left unchanged when there is none.
    void GetSelectedText(QString* out);
    // Forgets the annotation list so that the next request loads it from the (new) engine page.
    void ReleaseAnnotList();
    // Lets go of the engine page when nothing taken from it can still be in use (no annotation
    // list, paragraphs or text page handed out, no selection, no parsed content); whether it did.
    // The page is loaded again when next asked for.
    bool ReleaseUnusedEnginePage();
    void GetHighlightRect(FloatRect* out) const { *out = m_highlightRect; }
    void SetHighlightRect(const FloatRect* rect) { m_highlightRect = *rect; }

    // The largest number NewRandomNumber draws.
    static constexpr int kRandomNumberLimit = CContentIdPool::kLimit;
    // Rounding of page-to-view results: add 0.5 and drop the fraction (toward zero).
    static int RoundToDevice(float value) { return static_cast<int>(value + 0.5f); }

private:
    // The text page where one was read (read again after its text changed); null otherwise.
    IPD_TextPage* ReadTextPage();
    // The view region covered by the characters from … to; empty without a text page.
    QRegion RangeRegion(int from, int to);
    // Repaints what changed between the previous and the current selection.
    void RepaintSelectionChange(bool cleared);

    IDocument* m_document;
    COrvEdt_PDFView* m_view = nullptr;
    int m_indexInView = -1;
    EngineRef<IPD_Page> m_enginePage;
    int m_visible = 0;
    EngineRef<IPD_LogicalStructAnalyser> m_structAnalyser;
    EngineRef<IPD_TextPage> m_textPage;
    bool m_textPageStale = false;  // the page's text changed: read again when next asked for
    int m_selectionFrom = -1;
    int m_selectionTo = -1;
    int m_previousFrom = -1;
    int m_previousTo = -1;
    int m_flags = 0;
    IPD_AnnotList* m_annotList = nullptr;
    int m_spareValue1 = 0;
    long long m_spareValue2 = 0;
    FloatRect m_highlightRect;
    QList<CEditSelectionEntry*> m_contentSelection;
};
