/*
 * Stamps or removes design elements on the pages of a document. Both commands give Walk a list of
 * page indexes and a step to run on each engine page; the step answers whether it changed the
 * page. Walk shows progress and collects the changed indexes, and Announce then passes them to the
 * listeners, marks the document modified and refreshes the view.
 */
#include "pages/DesignStamping.h"

#include <memory>

#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/PagesChangedNotice.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageDesign.h"
#include "pages/DesignPageRange.h"
#include "services/LangService.h"
#include "uikit/ProgressPopup.h"

namespace design_stamping {
namespace {

unsigned ProgressTextOf(int kind)
{
    switch (kind) {
    case PD_DESIGN_WATERMARK: return 34075;
    case PD_DESIGN_BACKGROUND: return 34137;
    default: return 34141;
    }
}

// Tells the listeners and the view which pages changed, and marks the document modified.
void Announce(IHost* host, IDocument* document, const QList<int>& pages)
{
    // Without this a run that changed nothing would still mark the document modified, and first()
    // needs a list with an entry.
    if (pages.isEmpty())
        return;
    NotifyPagesChanged(host, document, pages);
    document->SetModified(1);
    IPage* page = document->GetPage(pages.first());
    if (IPageView* view = page ? page->GetView() : nullptr) {
        view->RefreshView();
        view->Invalidate();
    }
}

template <typename Step>
QList<int> Walk(IDocument* document, const QList<int>& indexes, unsigned textId, QWidget* owner, Step step)
{
    QList<int> changed;
    // The qMax below keeps the progress range from being empty when there are no pages to visit.
    auto progress = std::make_unique<CProgressPopup>(owner, LangText(textId));
    progress->SetRange(0, qMax(1, int(indexes.size())), 1);
    progress->BeginModal();
    int done = 0;
    for (int index : indexes) {
        progress->SetText(QStringLiteral("%1 %2/%3").arg(LangText(textId)).arg(done + 1).arg(indexes.size()));
        // The position counts pages finished and the text the page in hand: the first of three
        // shows 1/3 at position 0.
        progress->SetPos(done++);
        progress->PumpMessages(true);
        // Cancelling stops between pages and undoes nothing; the pages already changed are still
        // returned and announced.
        if (progress->IsCancelled())
            break;
        IPage* page = document->GetPage(index);
        IPD_Page* enginePage = page ? page->GetEnginePage() : nullptr;
        if (!enginePage)
            continue;  // a page that cannot be had is skipped
        if (!enginePage->IsParsed())
            enginePage->Parse();
        if (step(enginePage, index)) {
            enginePage->UpdateContent();
            changed.append(index);
        }
    }
    return changed;
}

}  // namespace

QList<int> StampRange(IHost* host, IDocument* document, IPD_PageDesign* design, int kind, bool update, QWidget* owner)
{
    if (!document || !design)
        return {};
    DesignRange range;
    design->GetRange(kind, &range.first, &range.last, &range.odd, &range.even);
    const QList<int> changed = Walk(document, PagesOfRange(range, document->GetPageCount()), ProgressTextOf(kind),
                                    owner, [&](IPD_Page* page, int index) {
                                        // A removal alone changes the page too (an element
                                        // whose texts were all cleared).
                                        const bool removed = update && design->Remove(page, kind) != 0;
                                        // Apply stands left of the || on purpose: with removed
                                        // first, a successful removal would short-circuit the test
                                        // and the new element would never be stamped.
                                        return design->Apply(page, index, kind) == 0 || removed;
                                    });
    Announce(host, document, changed);
    return changed;
}

QList<int> RemoveAll(IHost* host, IDocument* document, IPD_PageDesign* design, int kind, QWidget* owner)
{
    if (!document || !design)
        return {};
    QList<int> all;
    // The element's range plays no part here, so elements outside the present range are removed
    // too.
    for (int i = 0; i < document->GetPageCount(); ++i)
        all.append(i);
    const QList<int> changed = Walk(document, all, 34156, owner,
                                    [&](IPD_Page* page, int) { return design->Remove(page, kind) != 0; });
    Announce(host, document, changed);
    return changed;
}

}  // namespace design_stamping
