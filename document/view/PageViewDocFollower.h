#pragma once
// CPageViewDocFollower: the page view's answer to page-structure edits of its document (pages
// inserted, deleted, replaced, rotated, moved, boxes set): the page wrappers, the viewer and the
// current page follow. Edits of other documents are ignored.
#include "contracts/PluginInterfaces.h"

class COrvEdt_PDFView;

class CPageViewDocFollower : public IDocObserver {
public:
    explicit CPageViewDocFollower(COrvEdt_PDFView& view) : m_view(view) {}

    void OnBeforeInsertPages(IDocument*, int, int) override {}
    void OnAfterInsertPages(IDocument* document, int position, int count) override;
    void OnBeforeDeletePages(IDocument* document, int first, int count) override;
    void OnAfterDeletePages(IDocument* document, int first, int count) override;
    void OnBeforeReplacePages(IDocument* document, int position, IPD_Document* source,
                              const QList<int>* sourcePages) override;
    void OnAfterReplacePages(IDocument* document, int position, IPD_Document* source,
                             const QList<int>* sourcePages) override;
    void OnBeforePageOp16(IDocument*, int, int) override {}
    void OnAfterPageOp16(IDocument* document, int first, int second) override;
    void OnBeforeRotatePage(IDocument*, int, int) override {}
    void OnAfterRotatePage(IDocument* document, int page, int rotation) override;
    void OnBeforeSetPageBoxes(IDocument* document, int page, const FloatRect& first, const FloatRect& second) override;
    void OnAfterSetPageBoxes(IDocument* document, int page, const FloatRect& first, const FloatRect& second) override;
    void OnBeforeExtractPages(IDocument*, const QList<int>*, IPD_Document*) override {}
    void OnAfterExtractPages(IDocument*, const QList<int>*, IPD_Document*) override {}
    void OnBeforeMovePages(IDocument*, int, const QList<int>*) override {}
    void OnAfterMovePages(IDocument* document, int position, const QList<int>* pages) override;

private:
    bool IsMine(IDocument* document) const;
    void AfterPageStructureChange(int goToPage);
    // The viewer lays the pages out again and the view goes to the page.
    void RefreshAndGoTo(int page);

    COrvEdt_PDFView& m_view;
};
