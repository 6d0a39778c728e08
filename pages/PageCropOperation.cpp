#include "pages/PageCropOperation.h"

#include "contracts/IDocument.h"
#include "contracts/IUndoManager.h"
#include "contracts/HostNotices.h"
#include "document/undo/PageCropUndo.h"
#include "document/undo/PageUndoSupport.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageOrganizer.h"
#include "pages/PageOrganiseText.h"
#include "services/LangService.h"

namespace PageCropOperation {

namespace {

// The page box of every listed page, or false (with the refusal) when one cannot be cropped.
bool PageBoxes(IDocument* document, const QList<int>& pages, const CropMargins& margins, QList<FloatRect>* boxes,
               QString* refusal)
{
    IPD_Document* engine = document->GetEngineDocument();
    const int pageCount = document->GetPageCount();
    for (int page : pages) {
        EngineRef<IPD_Page> enginePage(page >= 0 && page < pageCount ? engine->GetPage(page) : nullptr);
        if (!enginePage) {
            if (refusal)
                *refusal = LangText(PageText::kBadCropRange).arg(page + 1).arg(pageCount);
            return false;
        }
        const FloatRect box = enginePage->GetPageBox();
        if (!CropGeometry::LeavesPage(box, margins)) {
            if (refusal)
                *refusal = LangText(PageText::kMarginsLeaveNothing).arg(page + 1);
            return false;
        }
        boxes->append(box);
    }
    return true;
}

}  // namespace

bool CropPages(IDocument* document, const QList<int>& pages, const CropMargins& margins, QString* refusal)
{
    if (refusal)
        refusal->clear();
    if (!document || !document->GetEngineDocument() || pages.isEmpty())
        return false;
    QList<FloatRect> pageBoxes;
    if (!PageBoxes(document, pages, margins, &pageBoxes, refusal))
        return false;
    PageUndo::OrganizerPtr organizer = PageUndo::Organizer(document);
    if (!organizer)
        return false;
    auto* record = new CPageCropUndo(document, pages);
    record->Snapshot();
    document->GetUndoManager()->Add(record);
    IHost* host = PageUndo::Host(document);
    IPD_Document* engine = document->GetEngineDocument();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const FloatRect box = CropGeometry::CropBoxFrom(pageBoxes[i], margins);
        EngineRef<IPD_Page> enginePage(engine->GetPage(pages[i]));
        const FloatRect old = enginePage ? enginePage->GetCropBox() : FloatRect{};
        HostNotices::ToObservers(host, [&](IDocObserver* o) {
            o->OnBeforeSetPageBoxes(document, pages[i], old, box);
        });
        organizer->SetCropBox(pages[i], box);
    }
    organizer.reset();
    record->SnapshotAfter();
    document->SetModified(1);
    HostNotices::ToObservers(host, [&](IDocObserver* o) {
        o->OnAfterSetPageBoxes(document, 0, FloatRect{}, FloatRect{});
    });
    return true;
}

}  // namespace PageCropOperation
