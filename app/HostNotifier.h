#pragma once
// The host's notifications: the registries of document observers, page-view listeners, document
// listeners and place-sign listeners, and the notifications to each of them.

#include <QList>

#include "contracts/IHostNotifications.h"

class CHostNotifier : public virtual IHostNotifications {
public:
    void AddDocObserver(IDocObserver* observer) override { m_docObservers.append(observer); }
    int GetDocObserverCount() override { return int(m_docObservers.size()); }
    IDocObserver* GetDocObserver(int index) override { return m_docObservers.value(index); }
    void RemoveDocObserver(IDocObserver* observer) override { m_docObservers.removeOne(observer); }
    void AddPageViewListener(IPageViewListener* listener) override { m_pageViewListeners.append(listener); }
    int GetPageViewListenerCount() override { return int(m_pageViewListeners.size()); }
    IPageViewListener* GetPageViewListener(int index) override { return m_pageViewListeners.value(index); }
    void RemovePageViewListener(IPageViewListener* listener) override { m_pageViewListeners.removeOne(listener); }
    void AddDocumentListener(IDocumentListener* listener) override { m_documentListeners.append(listener); }
    int GetDocumentListenerCount() override { return int(m_documentListeners.size()); }
    IDocumentListener* GetDocumentListener(int index) override { return m_documentListeners.value(index); }
    void RemoveDocumentListener(IDocumentListener* listener) override { m_documentListeners.removeOne(listener); }
    void AddPlaceSignListener(IPlaceSignListener* listener) override { m_placeSignListeners.append(listener); }
    void PlaceSignatureFile(const QString* path) override;

    void FireCurrentPageChanged(int pageIndex) override;
    void FirePagesChanged(IDocument* document, const QList<int>* pageIndices) override;
    void FireBeforeInsertPages(IDocument* document, int position, int count) override;
    void FireAfterInsertPages(IDocument* document, int position, int count) override;
    void FireBeforeDeletePages(IDocument* document, int first, int count) override;
    void FireAfterDeletePages(IDocument* document, int first, int count) override;
    void FireBeforeReplacePages(IDocument* document, int position, IPD_Document* source,
                                const QList<int>* pages) override;
    void FireAfterReplacePages(IDocument* document, int position, IPD_Document* source,
                               const QList<int>* pages) override;
    void FireBeforePageOp16(IDocument* document, int first, int second) override;
    void FireAfterPageOp16(IDocument* document, int first, int second) override;
    void FireBeforeRotatePage(IDocument* document, int page, int rotation) override;
    void FireAfterRotatePage(IDocument* document, int page, int rotation) override;
    void FireBeforeSetPageBoxes(IDocument* document, int page, const FloatRect& first,
                                const FloatRect& second) override;
    void FireAfterSetPageBoxes(IDocument* document, int page, const FloatRect& first, const FloatRect& second) override;
    void FireBeforeExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target) override;
    void FireAfterExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target) override;
    void FireBeforeMovePages(IDocument* document, int position, const QList<int>* pages) override;
    void FireAfterMovePages(IDocument* document, int position, const QList<int>* pages) override;
    void FireDocumentActivated(IDocument* document) override;
    void FireDocumentDeactivated(IDocument* document) override;
    void FireDocumentClosing(IDocument* document) override;
    void FireBeforeSave(IDocument* document) override;
    void FireAfterSave(IDocument* document) override;

protected:
    // Forgets the document observers, page-view listeners and document listeners.
    void ClearListeners();

private:
    QList<IDocObserver*> m_docObservers;
    QList<IPageViewListener*> m_pageViewListeners;
    QList<IDocumentListener*> m_documentListeners;
    QList<IPlaceSignListener*> m_placeSignListeners;
};
