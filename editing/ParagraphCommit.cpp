#include "editing/ParagraphCommit.h"

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Paragraph.h"

namespace ParagraphCommit {

bool CommitPage(IPage* page)
{
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine)
        return false;
    // Edits are written into the page as they are made; a paragraph still makes sure the page
    // shows it (the page's content may have been put back from a snapshot since).
    bool written = false;
    if (IPD_LogicalStructAnalyser* analyser = page->GetStructAnalyser())
        for (int i = 0; i < analyser->CountParagraphs(); ++i) {
            IPD_Paragraph* paragraph = analyser->GetParagraph(i);
            if (paragraph && paragraph->IsEdited() && paragraph->Commit() == 0)
                written = true;
        }
    engine->UpdateContent();
    if (IDocument* document = page->GetDocument())
        document->RebindUndoItems();
    if (IPageView* view = page->GetView())
        view->RefreshView();
    return written;
}

}  // namespace ParagraphCommit
