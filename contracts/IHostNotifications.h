#pragma once
// The host's role of telling listeners what happens: document observers (page operations, before
// and after), page-view listeners, document listeners (activation, closing, saving) and the
// listeners waiting for a signature file to place. Every notification goes to every registered
// listener in registry order, over a copy of the registry, so that a listener registered
// meanwhile does not disturb the walk.

#include <QList>
#include <QString>

#include "contracts/PluginInterfaces.h"

struct FloatRect;

class IHostNotifications {
public:
    virtual void AddDocObserver(IDocObserver* observer) = 0;
    virtual int GetDocObserverCount() = 0;
    virtual IDocObserver* GetDocObserver(int index) = 0;
    virtual void RemoveDocObserver(IDocObserver* observer) = 0;
    virtual void AddPageViewListener(IPageViewListener* listener) = 0;
    virtual int GetPageViewListenerCount() = 0;
    virtual IPageViewListener* GetPageViewListener(int index) = 0;
    virtual void RemovePageViewListener(IPageViewListener* listener) = 0;
    virtual void AddDocumentListener(IDocumentListener* listener) = 0;
    virtual int GetDocumentListenerCount() = 0;
    virtual IDocumentListener* GetDocumentListener(int index) = 0;
    virtual void RemoveDocumentListener(IDocumentListener* listener) = 0;
    virtual void AddPlaceSignListener(IPlaceSignListener* listener) = 0;
    virtual void PlaceSignatureFile(const QString* path) = 0;

    // To the page-view listeners.
    virtual void FireCurrentPageChanged(int pageIndex) = 0;
    virtual void FirePagesChanged(IDocument* document, const QList<int>* pageIndices) = 0;

    // To the document observers.
    virtual void FireBeforeInsertPages(IDocument* document, int position, int count) = 0;
    virtual void FireAfterInsertPages(IDocument* document, int position, int count) = 0;
    virtual void FireBeforeDeletePages(IDocument* document, int first, int count) = 0;
    virtual void FireAfterDeletePages(IDocument* document, int first, int count) = 0;
    virtual void FireBeforeReplacePages(IDocument* document, int position, IPD_Document* source,
                                        const QList<int>* pages) = 0;
    virtual void FireAfterReplacePages(IDocument* document, int position, IPD_Document* source,
                                       const QList<int>* pages) = 0;
    virtual void FireBeforePageOp16(IDocument* document, int first, int second) = 0;
    virtual void FireAfterPageOp16(IDocument* document, int first, int second) = 0;
    virtual void FireBeforeRotatePage(IDocument* document, int page, int rotation) = 0;
    virtual void FireAfterRotatePage(IDocument* document, int page, int rotation) = 0;
    virtual void FireBeforeSetPageBoxes(IDocument* document, int page, const FloatRect& first,
                                        const FloatRect& second) = 0;
    virtual void FireAfterSetPageBoxes(IDocument* document, int page, const FloatRect& first,
                                       const FloatRect& second) = 0;
    virtual void FireBeforeExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target) = 0;
    virtual void FireAfterExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target) = 0;
    virtual void FireBeforeMovePages(IDocument* document, int position, const QList<int>* pages) = 0;
    virtual void FireAfterMovePages(IDocument* document, int position, const QList<int>* pages) = 0;

    // To the document listeners.
    virtual void FireDocumentActivated(IDocument* document) = 0;
    virtual void FireDocumentDeactivated(IDocument* document) = 0;
    virtual void FireDocumentClosing(IDocument* document) = 0;
    virtual void FireBeforeSave(IDocument* document) = 0;
    virtual void FireAfterSave(IDocument* document) = 0;

protected:
    virtual ~IHostNotifications() = default;
};
