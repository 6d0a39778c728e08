/*
 * Keeps its listeners as plain pointers in registration order and reaches them in two ways:
 * callers may walk a registry by count and index, or use a Fire method that tells the whole
 * registry. Nothing here owns a listener, so one that is destroyed earlier than the host's
 * shutdown has to be removed first, or the next notice would call through a dangling pointer. The
 * overriding methods can be called through IHostNotifications; the remaining Fire methods need
 * this class or one derived from it.
 */
#pragma once
// The host's notifications: the registries of document observers, page-view listeners, document
// listeners and place-sign listeners, and the notifications to each of them.

#include <QList>

#include "contracts/IHostNotifications.h"

// A forward declaration is enough because the rectangles are only passed by reference here.
struct FloatRect;

// The virtual base is shared with IHost, so inside CHost there is a single IHostNotifications and
// these overrides implement it.
class CHostNotifier : public virtual IHostNotifications {
public:
    // Duplicates are not filtered: an observer added twice is told twice and needs two removals.
    void AddDocObserver(IDocObserver* observer) override { m_docObservers.append(observer); }
    int GetDocObserverCount() override { return int(m_docObservers.size()); }
    // An index out of range gives null instead of failing: with two observers, index 2 returns
    // null.
    IDocObserver* GetDocObserver(int index) override { return m_docObservers.value(index); }
    // Takes out the first match and does nothing if there is none. Later entries move down: after
    // removing A from A, B, C, observer B has index 0, so a loop counting upwards would skip it.
    void RemoveDocObserver(IDocObserver* observer) override { m_docObservers.removeOne(observer); }
    void AddPageViewListener(IPageViewListener* listener) override { m_pageViewListeners.append(listener); }
    int GetPageViewListenerCount() override { return int(m_pageViewListeners.size()); }
    IPageViewListener* GetPageViewListener(int index) override { return m_pageViewListeners.value(index); }
    void RemovePageViewListener(IPageViewListener* listener) override { m_pageViewListeners.removeOne(listener); }
    void AddDocumentListener(IDocumentListener* listener) override { m_documentListeners.append(listener); }
    int GetDocumentListenerCount() override { return int(m_documentListeners.size()); }
    IDocumentListener* GetDocumentListener(int index) override { return m_documentListeners.value(index); }
    void RemoveDocumentListener(IDocumentListener* listener) override { m_documentListeners.removeOne(listener); }
    // There is no matching removal, so the listener must stay alive as long as PlaceSignatureFile
    // may be called.
    void AddPlaceSignListener(IPlaceSignListener* listener) override { m_placeSignListeners.append(listener); }
    void PlaceSignatureFile(const QString* path) override;

    void FireCurrentPageChanged(int pageIndex) override;

    // The application's notices of page edits, saving and activation, by name; the code below the
    // application walks the same registries through HostNotices.h.
    void FirePagesChanged(IDocument* document, const QList<int>* pageIndices);
    // Each Before method has an After partner with the same parameters; callers should pass the
    // same values to both so that observers can match them.
    void FireBeforeInsertPages(IDocument* document, int position, int count);
    void FireAfterInsertPages(IDocument* document, int position, int count);
    void FireBeforeDeletePages(IDocument* document, int first, int count);
    void FireAfterDeletePages(IDocument* document, int first, int count);
    void FireBeforeReplacePages(IDocument* document, int position, IPD_Document* source,
                                const QList<int>* pages);
    void FireAfterReplacePages(IDocument* document, int position, IPD_Document* source,
                               const QList<int>* pages);
    void FireBeforePageOp16(IDocument* document, int first, int second);
    void FireAfterPageOp16(IDocument* document, int first, int second);
    void FireBeforeRotatePage(IDocument* document, int page, int rotation);
    void FireAfterRotatePage(IDocument* document, int page, int rotation);
    // The references need to hold only for the duration of the call; an observer that wants the
    // boxes later must copy them.
    void FireBeforeSetPageBoxes(IDocument* document, int page, const FloatRect& first,
                                const FloatRect& second);
    void FireAfterSetPageBoxes(IDocument* document, int page, const FloatRect& first, const FloatRect& second);
    void FireBeforeExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target);
    void FireAfterExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target);
    void FireBeforeMovePages(IDocument* document, int position, const QList<int>* pages);
    void FireAfterMovePages(IDocument* document, int position, const QList<int>* pages);
    // From here on the notices go to the document listeners, so a document observer does not
    // receive them unless it is registered there as well.
    void FireDocumentActivated(IDocument* document);
    void FireDocumentDeactivated(IDocument* document);
    void FireDocumentClosing(IDocument* document);
    void FireBeforeSave(IDocument* document);
    void FireAfterSave(IDocument* document);

protected:
    // Forgets the document observers, page-view listeners and document listeners.
    void ClearListeners();

private:
    // Told about page edits, in the order of registration.
    QList<IDocObserver*> m_docObservers;
    QList<IPageViewListener*> m_pageViewListeners;
    QList<IDocumentListener*> m_documentListeners;
    // Read by PlaceSignatureFile alone.
    QList<IPlaceSignListener*> m_placeSignListeners;
};
