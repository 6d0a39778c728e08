#include "editing/ParagraphCommit.h"

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"

namespace ParagraphCommit {

bool CommitPage(IPage* page)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine)
        return false;
    const bool written = false;
    engine->UpdateContent();
    if (IDocument* document = page->GetDocument())
        document->RebindUndoItems();
    if (IPageView* view = page->GetView())
        view->RefreshView();
    return written;
}

}  // namespace ParagraphCommit
