/*
 * Spreads each notice over one registry by calling the matching method on its entries through
 * HostNotices::Each, with the arguments unchanged. Page edits go to the document observers in
 * before and after pairs, activation, closing and saving to the document listeners, and view
 * changes to the page-view listeners. The edit itself happens elsewhere: the caller fires the
 * first notice, does the work and then fires the second, since nothing here checks the pairing. No
 * results are collected, so a listener cannot refuse an operation through its return value.
 */
#include "app/HostNotifier.h"

#include "contracts/HostNotices.h"

// The listeners all get the same pointer, so the string must stay alive until this returns.
void CHostNotifier::PlaceSignatureFile(const QString* path)
{
    HostNotices::Each(m_placeSignListeners, [&](IPlaceSignListener* l) { l->OnSignatureFileChosen(path); });
}

void CHostNotifier::FireCurrentPageChanged(int pageIndex)
{
    HostNotices::Each(m_pageViewListeners, [&](IPageViewListener* l) { l->OnCurrentPageChanged(pageIndex); });
}

// Although it concerns a document's pages, this notice goes to the page-view listeners and not to
// the document observers, which hear of edits through the paired notices below.
void CHostNotifier::FirePagesChanged(IDocument* document, const QList<int>* pageIndices)
{
    HostNotices::Each(m_pageViewListeners, [&](IPageViewListener* l) { l->OnPagesChanged(document, pageIndices); });
}

// To be fired while the document still has its old pages. A run is one notice: inserting 2 pages
// at position 3 calls each observer once with 3 and 2, not once per page.
void CHostNotifier::FireBeforeInsertPages(IDocument* document, int position, int count)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnBeforeInsertPages(document, position, count); });
}

void CHostNotifier::FireAfterInsertPages(IDocument* document, int position, int count)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnAfterInsertPages(document, position, count); });
}

void CHostNotifier::FireBeforeDeletePages(IDocument* document, int first, int count)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnBeforeDeletePages(document, first, count); });
}

// By now the pages are gone and only first and count describe them, so an observer that needs
// their content must take it in the Before notice.
void CHostNotifier::FireAfterDeletePages(IDocument* document, int first, int count)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnAfterDeletePages(document, first, count); });
}

// Carries no count, unlike insertion and deletion: observers get the page list and the source
// document by pointer, and both must stay valid during the call.
void CHostNotifier::FireBeforeReplacePages(IDocument* document, int position, IPD_Document* source,
                                           const QList<int>* pages)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnBeforeReplacePages(document, position, source, pages); });
}

void CHostNotifier::FireAfterReplacePages(IDocument* document, int position, IPD_Document* source,
                                          const QList<int>* pages)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnAfterReplacePages(document, position, source, pages); });
}

// The two numbers are handed on in the order given, and the After notice expects the same order.
void CHostNotifier::FireBeforePageOp16(IDocument* document, int first, int second)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnBeforePageOp16(document, first, second); });
}

void CHostNotifier::FireAfterPageOp16(IDocument* document, int first, int second)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnAfterPageOp16(document, first, second); });
}

// The rotation is passed through without conversion or range check, so caller and observers must
// agree on its unit.
void CHostNotifier::FireBeforeRotatePage(IDocument* document, int page, int rotation)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnBeforeRotatePage(document, page, rotation); });
}

void CHostNotifier::FireAfterRotatePage(IDocument* document, int page, int rotation)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnAfterRotatePage(document, page, rotation); });
}

// Both rectangles go out with the Before and the After notice alike, so an observer need not keep
// them in between.
void CHostNotifier::FireBeforeSetPageBoxes(IDocument* document, int page, const FloatRect& first,
                                           const FloatRect& second)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnBeforeSetPageBoxes(document, page, first, second); });
}

void CHostNotifier::FireAfterSetPageBoxes(IDocument* document, int page, const FloatRect& first,
                                          const FloatRect& second)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnAfterSetPageBoxes(document, page, first, second); });
}

// The target is a separate document handed to the observers as a pointer; the first argument
// remains the document that the notice is about.
void CHostNotifier::FireBeforeExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnBeforeExtractPages(document, pages, target); });
}

void CHostNotifier::FireAfterExtractPages(IDocument* document, const QList<int>* pages, IPD_Document* target)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnAfterExtractPages(document, pages, target); });
}

void CHostNotifier::FireBeforeMovePages(IDocument* document, int position, const QList<int>* pages)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnBeforeMovePages(document, position, pages); });
}

void CHostNotifier::FireAfterMovePages(IDocument* document, int position, const QList<int>* pages)
{
    HostNotices::Each(m_docObservers, [&](IDocObserver* o) { o->OnAfterMovePages(document, position, pages); });
}

void CHostNotifier::FireDocumentActivated(IDocument* document)
{
    HostNotices::Each(m_documentListeners, [&](IDocumentListener* l) { l->OnDocumentActivated(document); });
}

void CHostNotifier::FireDocumentDeactivated(IDocument* document)
{
    HostNotices::Each(m_documentListeners, [&](IDocumentListener* l) { l->OnDocumentDeactivated(document); });
}

void CHostNotifier::FireDocumentClosing(IDocument* document)
{
    HostNotices::Each(m_documentListeners, [&](IDocumentListener* l) { l->OnDocumentClosing(document); });
}

// Runs the listeners before returning, so changes they make to the document at once are in place
// when the caller goes on to save.
void CHostNotifier::FireBeforeSave(IDocument* document)
{
    HostNotices::Each(m_documentListeners, [&](IDocumentListener* l) { l->OnBeforeSave(document); });
}

void CHostNotifier::FireAfterSave(IDocument* document)
{
    HostNotices::Each(m_documentListeners, [&](IDocumentListener* l) { l->OnAfterSave(document); });
}

// Drops the pointers without deleting the listeners. The host calls this after releasing its
// modules, so a module that unregisters a listener during its release still finds the entry.
void CHostNotifier::ClearListeners()
{
    m_documentListeners.clear();
    m_pageViewListeners.clear();
    m_docObservers.clear();
}
