#pragma once
// Fixtures of the page-view tests: generated PDFs, a document over a real engine document, a view
// bound to it in an offscreen window, and helpers that send real input events and wait for the
// viewer's background rendering.
#include <QPoint>
#include <QString>
#include <memory>

#include "document/IDocument.h"

class CHost;
class COrvEdt_PDFView;
class CViewHistoryList;

#include <QByteArray>
#include <QList>

namespace pageview_test {

// Writes a PDF of pageCount pages of width × height points; page i carries a filled blue square
// 100 points wide whose lower-left corner is at (50, 50). Returns false when it cannot be written.
// A PDF file's bytes with a correct cross-reference table; object i + 1 is objects[i] and object 1
// is the catalogue.
QByteArray BuildPdf(const QList<QByteArray>& objects);

bool WriteSquaresPdf(const QString& path, int pageCount, int width = 612, int height = 792);

// The smallest document a page view needs: a loaded engine document and its path.
class CTestDocument : public IDocument {
public:
    explicit CTestDocument(const QString& path);
    ~CTestDocument() override;
    bool IsLoaded() const { return m_engine != nullptr; }
    // The path the document reports (empty for a new, unsaved one).
    void SetPathName(const QString& path) { m_path = path; }

    IPD_Document* GetEngineDocument() override { return m_engine; }
    void SetEngineDocument(IPD_Document* document) override { m_engine = document; }
    int GetPageCount() override;
    IPage* GetPage(int) override { return nullptr; }
    IPage* FindPageById(int) override { return nullptr; }
    IPage* GetCurrentPage(int*) override { return nullptr; }
    int IsModified() override { return m_modified; }
    void SetModified(int modified) override { m_modified = modified; }
    void AddFlags(int) override {}
    int GetFlags() override { return 0; }
    QString GetPathName() override { return m_path; }
    int MovePages(int, const QList<int>&) override { return 0; }
    int InsertPages(int, IPD_Document*, const QList<int>&) override { return 0; }
    int ExtractPages(const QList<int>&, IPD_Document*) override { return 0; }
    int DeletePages(int, int) override { return 0; }
    int ReplacePages(int, IPD_Document*, const QList<int>&) override { return 0; }
    int RotatePage(int, int) override { return 0; }
    int SetPageBoxes(int, const FloatRect*, const FloatRect*) override { return 0; }
    bool Save() override { return false; }
    bool SaveAs() override { return false; }
    void SetUserValue(int) override {}
    int GetUserValue() override { return 0; }
    IDocItem* GetFocusItem() override { return nullptr; }
    void SetFocusItem(IDocItem*) override {}
    int IsSelected(void*) override { return 0; }
    int AddSelection(IDocItem*) override { return 0; }
    int GetSelectionCount() override { return 0; }
    void ClearSelection() override {}
    void RemoveSelection(IDocItem*) override {}
    IDocItem* GetSelection(int) override { return nullptr; }
    void TrackSelectedAnnotsDrag(IPage*, int, const QPoint*, const QPoint*, const QPoint*, int) override {}
    void DropSelectedAnnots(IPage*, int, const QPoint*, const QPoint*) override {}
    void InvalidateSelectedAnnotDrags(IPage*, int, const QPoint*, const QPoint*) override {}
    void SetUserString(const QString&) override {}
    QString GetUserString() override { return QString(); }
    IUndoManager* GetUndoManager() override { return nullptr; }
    void RebindUndoItems() override {}
    void GetPermissions(int*, int*, int*, int*, int*, int*, int*) override {}
    int HasOwnerRights() override { return 1; }
    int AskOwnerPassword() override { return 1; }

private:
    IPD_Document* m_engine = nullptr;
    QString m_path;
    int m_modified = 0;
};

// Loads the engine once for the test program.
void EnsureEngineLoaded();

// Waits (pumping events) until the view's viewer has nothing left to render, at most timeoutMs.
bool WaitForRendering(COrvEdt_PDFView* view, int timeoutMs = 5000);

// Real input through the view's viewport, at view pixels.
void SendWheel(COrvEdt_PDFView* view, QPoint point, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void SendPress(COrvEdt_PDFView* view, QPoint point, Qt::MouseButton button, ulong timestamp);
void SendRelease(COrvEdt_PDFView* view, QPoint point, Qt::MouseButton button, ulong timestamp);
void SendKey(COrvEdt_PDFView* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace pageview_test
