#pragma once
// Tells the "EditPara" tool before the page wrappers of a document go away: a page-structure edit
// (insert, delete, replace, move, rotate, new page boxes) makes the page view build its wrappers
// anew, so the tool lets go of every page, paragraph and object it holds first.
#include <functional>

#include "contracts/PluginInterfaces.h"

class CPageStructureWatch : public IDocObserver {
public:
    explicit CPageStructureWatch(std::function<void(IDocument*)> beforeChange)
        : m_beforeChange(std::move(beforeChange))
    {
    }

    void OnBeforeInsertPages(IDocument* document, int, int) override { m_beforeChange(document); }
    void OnAfterInsertPages(IDocument*, int, int) override {}
    void OnBeforeDeletePages(IDocument* document, int, int) override { m_beforeChange(document); }
    void OnAfterDeletePages(IDocument*, int, int) override {}
    void OnBeforeReplacePages(IDocument* document, int, IPD_Document*, const QList<int>*) override
    {
        m_beforeChange(document);
    }
    void OnAfterReplacePages(IDocument*, int, IPD_Document*, const QList<int>*) override {}
    void OnBeforePageOp16(IDocument* document, int, int) override { m_beforeChange(document); }
    void OnAfterPageOp16(IDocument*, int, int) override {}
    void OnBeforeRotatePage(IDocument* document, int, int) override { m_beforeChange(document); }
    void OnAfterRotatePage(IDocument*, int, int) override {}
    void OnBeforeSetPageBoxes(IDocument* document, int, const FloatRect&, const FloatRect&) override
    {
        m_beforeChange(document);
    }
    void OnAfterSetPageBoxes(IDocument*, int, const FloatRect&, const FloatRect&) override {}
    void OnBeforeExtractPages(IDocument*, const QList<int>*, IPD_Document*) override {}
    void OnAfterExtractPages(IDocument*, const QList<int>*, IPD_Document*) override {}
    void OnBeforeMovePages(IDocument* document, int, const QList<int>*) override { m_beforeChange(document); }
    void OnAfterMovePages(IDocument*, int, const QList<int>*) override {}

private:
    std::function<void(IDocument*)> m_beforeChange;
};
