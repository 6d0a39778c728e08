#pragma once
// The smallest document a page view needs, for tests and benchmarks: an engine document, a path
// and a modified flag. Every other document operation does nothing. The engine document is
// borrowed; whoever made it releases it.
#include <QString>

#include "contracts/IDocument.h"
#include "engine/IPD_Document.h"

class CEngineDocumentStub : public IDocument {
public:
    explicit CEngineDocumentStub(IPD_Document* engine = nullptr, const QString& path = QString())
        : m_engine(engine), m_path(path)
    {
    }

    // The path the document reports (empty for a new, unsaved one).
    void SetPathName(const QString& path) { m_path = path; }

    IPD_Document* GetEngineDocument() override { return m_engine; }
    void SetEngineDocument(IPD_Document* document) override { m_engine = document; }
    int GetPageCount() override { return m_engine ? m_engine->CountPages() : 0; }
    IPage* GetPage(int) override { return nullptr; }
    IPage* FindPageById(int) override { return nullptr; }
    IPage* GetCurrentPage(int*) override { return nullptr; }
    QList<IPage*> GetVisiblePages() override { return {}; }
    QList<IPage*> GetMadePages() override { return {}; }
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

protected:
    IPD_Document* m_engine;

private:
    QString m_path;
    int m_modified = 0;
};
