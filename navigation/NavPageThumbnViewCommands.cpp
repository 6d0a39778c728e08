// The page commands of the thumbnail pane and of the page organiser.
#include <QDir>
#include <QFileInfo>

#include <vector>

#include "contracts/IHost.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "engine/IPD_Page.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/NavText.h"
#include "navigation/OpenWithPassword.h"
#include "services/LangService.h"
#include "uikit/ProgressPopup.h"

namespace {

// The most blank pages one command inserts, whatever number it was given.
constexpr int kMaxBlankPages = 1000;

// A group of undo records made by one command, closed however the command ends.
class UndoGroupScope {
public:
    // A null document, or one without an undo manager, leaves m_undo null, and the scope then
    // opens and closes nothing.
    UndoGroupScope(IDocument* document, const char* name) : m_undo(document ? document->GetUndoManager() : nullptr)
    {
        if (m_undo)
            m_undo->BeginGroup(QString::fromUtf8(name), 1);
    }
    // Runs on every way out of the enclosing block, so a group that was begun cannot stay open and
    // take in the records of a later command.
    ~UndoGroupScope()
    {
        if (m_undo)
            m_undo->EndGroup();
    }
    // A copy would end the same group a second time from its own destructor.
    UndoGroupScope(const UndoGroupScope&) = delete;
    UndoGroupScope& operator=(const UndoGroupScope&) = delete;

private:
    // Borrowed from the document and never deleted here; it has to stay valid until the scope
    // ends.
    IUndoManager* m_undo;
};

// Filters zero-based pages by subset: 0 keeps all, 1 keeps even indices (the pages a reader
// numbers 1, 3, 5) and 2 keeps odd indices (2, 4, 6). From 0, 1, 2, 3, subset 1 gives 0, 2 and
// subset 2 gives 1, 3. Any other value keeps nothing. The order and any repeats in the input stay
// as they are.
QList<int> Subset(const QList<int>& pages, int subset)
{
    QList<int> kept;
    for (int page : pages)
        if (subset == 0 || (subset == 1 && page % 2 == 0) || (subset == 2 && page % 2 == 1))
            kept.append(page);
    return kept;
}

// Every page of the runs in text order (not normalised: extract and insert keep the order typed),
// inside 0 … pageCount − 1.
QList<int> PagesOfRange(const QString& range, int pageCount)
{
    QList<int> pages;
    // Each page is tested on its own, so a run reaching past the end is cut short rather than
    // dropped: in a document of 5 pages, a run starting at 3 with count 4 gives 3 and 4.
    // Overlapping runs give the same page more than once.
    for (const PageRun& run : PageRuns::ParsePageRuns(PageRuns::TrimRange(range)))
        for (int i = 0; i < run.count; ++i)
            if (run.start + i >= 0 && run.start + i < pageCount)
                pages.append(run.start + i);
    return pages;
}

}  // namespace

// Tells whether the document grants every right asked for, and shows a message when one is
// refused. Because of that message it belongs at the start of a command, not in a state query that
// runs repeatedly. Without a document it returns false silently.
bool COrvEdt_NavPageThumbnView::Allowed(bool modify, bool assemble, bool extract)
{
    IDocument* document = Document();
    if (!document)
        return false;
    // All flags start as granted, so one that GetPermissions leaves unwritten does not block a
    // command. The positions matter: index 0 is read as modify, 1 as assemble and 6 as extract.
    int flags[7] = {1, 1, 1, 1, 1, 1, 1};
    document->GetPermissions(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5], &flags[6]);
    if ((modify && !flags[0]) || (assemble && !flags[1]) || (extract && !flags[6])) {
        m_prompts.message(NavText(34135));
        return false;
    }
    return true;
}

void COrvEdt_NavPageThumbnView::OnDeletePages()
{
    IDocument* document = Document();
    // The page count is tested before the permission, so a document with a single page returns
    // without the refusal message.
    if (!document || document->GetPageCount() <= 1 || !Allowed(false, true, false))
        return;
    // The chosen pages sorted, each once and inside the document, deleted run by run from the
    // highest down: no deletion moves a page still to be deleted, and a document keeps at least
    // one page.
    const QList<int> pages = ChosenPages();
    // Choosing every page makes the command do nothing, rather than delete all but one.
    if (pages.isEmpty() || pages.size() >= document->GetPageCount())
        return;
    {
        // All runs go into one group: deleting pages 1, 2 and 5 takes two DeletePages calls but
        // forms a single undo group.
        UndoGroupScope group(document, "Delete Pages");
        for (const PageRun& run : PageRuns::RunsFromHighest(pages))
            document->DeletePages(run.start, run.count);
    }
    // The selection holds page indices, and after the deletion these would point at other pages or
    // past the end.
    m_selection.clear();
    document->SetModified(1);
    update();
}

void COrvEdt_NavPageThumbnView::OnExtractPages()
{
    IDocument* document = Document();
    if (!document || !Allowed(false, false, true))
        return;
    ExtractRequest request;
    // The prompt starts from the chosen pages, but its answer replaces them: what is extracted
    // comes from the text left in request.range, not from the selection.
    request.range = BuildSelectedPagesText();
    if (!m_prompts.extract(document->GetPageCount(), std::max(0, m_focused), &request) || request.range.isEmpty())
        return;
    const QList<int> pages = Subset(PagesOfRange(request.range, document->GetPageCount()), request.subset);
    if (pages.isEmpty())
        return;
    // The target starts with no pages, so it ends up holding just the extracted ones. The two
    // calls report differently: CreateNew returns 0 on success, ExtractPages returns true.
    EngineRef<IPD_Document> target(PDSDK_NewDocument());
    if (!target || target->CreateNew(1.0f, 1.0f, 0) != 0 || !document->ExtractPages(pages, target.get()))
        return;
    if (!m_context.host)
        return;
    // Ownership is given up before the call, so target no longer frees the engine document when
    // this method returns, whether or not the host opens it.
    IPD_Document* handedOver = target.release();
    // The new document exists only in memory so far, so it is marked as having unsaved changes.
    if (IDocument* opened = m_context.host->OpenEngineDocument(handedOver, NavText(33912)))
        opened->SetModified(1);
}

void COrvEdt_NavPageThumbnView::OnReplacePages()
{
    IDocument* document = Document();
    if (!document || !Allowed(true, true, false))
        return;
    ReplacePagesRequest request;
    // The suggested range runs from the lowest to the highest of the focused and selected pages,
    // including unselected pages between them: focus 4 with selection 2 and 6 suggests 2 to 6.
    request.from = request.to = std::max(0, m_focused);
    for (int page : m_selection) {
        request.from = std::min(request.from, page);
        request.to = std::max(request.to, page);
    }
    auto* doc = qobject_cast<COrvendPDFDoc*>(m_context.document);
    const QString title = doc ? doc->GetTitle() : QString();
    if (!m_prompts.replace(document->GetPageCount(), title, &request) || request.sourcePath.isEmpty())
        return;
    // A missing document counts as status -1, the same as a cancelled password prompt, and so ends
    // without a message.
    EngineRef<IPD_Document> source(PDSDK_NewDocument());
    // A source that did not open (unreadable, wrong password three times) stops the command
    // with a message; a cancelled password prompt stops it quietly. The document is unchanged.
    if (const int status = doc ? OpenPdfWithPasswordPrompt(source.get(), request.sourcePath, doc->Services()) : -1;
        status != 0) {
        if (status != -1)
            m_prompts.message(LangText(62033).arg(QFileInfo(request.sourcePath).fileName()));
        return;
    }
    const int pageCount = document->GetPageCount();
    // The requested range is fitted to the document, both ends inclusive. With 10 pages, from 7
    // and to 12 give target 7 and a count of 9 - 7 + 1 = 3. An end below the start is raised to
    // it, which leaves one page.
    const int target = std::clamp(request.from, 0, pageCount - 1);
    const int targetCount = std::clamp(request.to, target, pageCount - 1) - target + 1;
    const int sourcePages = source->CountPages();
    if (pageCount <= 0 || sourcePages <= 0)
        return;
    // The source range is fitted in the same way, so sourceCount is at least 1 and each index
    // built from it below exists in the source.
    const int sourceFrom = std::clamp(request.sourceFrom, 0, sourcePages - 1);
    const int sourceCount = std::clamp(request.sourceTo, sourceFrom, sourcePages - 1) - sourceFrom + 1;
    {
        UndoGroupScope group(document, "Replace Pages");
        int replaceCount = std::min(targetCount, sourceCount);
        // Surplus source pages are inserted behind the target range first, so the indices of the
        // pages still to be replaced do not move. With target 2, two target pages and source pages
        // 0 to 4, pages 2, 3 and 4 go in at position 4, then 0 and 1 replace pages 2 and 3. The
        // result holds 0 to 4 in order from page 2.
        if (sourceCount > targetCount) {
            QList<int> extra;
            for (int i = sourceFrom + targetCount; i < sourceFrom + sourceCount; ++i)
                extra.append(i);
            document->InsertPages(target + targetCount, source.get(), extra);
        }
        QList<int> replacing;
        for (int i = 0; i < replaceCount; ++i)
            replacing.append(sourceFrom + i);
        document->ReplacePages(target, source.get(), replacing);
    }
    document->SetModified(1);
}

void COrvEdt_NavPageThumbnView::OnInsertBlankPages()
{
    IDocument* document = Document();
    // The focused page supplies both the size and the place of the new pages, so without one there
    // is nothing to go by.
    if (!document || m_focused < 0 || !Allowed(false, true, false))
        return;
    // Used only when the focused page has no engine page to measure.
    float width = 612, height = 792;
    if (IPage* page = document->GetPage(m_focused))
        if (IPD_Page* engine = page->GetEnginePage()) {
            width = engine->GetWidth();
            height = engine->GetHeight();
        }
    int count = 1;
    if (!m_prompts.insertBlank(&count))
        return;
    EngineRef<IPD_Document> blank(PDSDK_NewDocument());
    // The blank pages are built in a temporary document and then inserted like pages of any other
    // file. The count is held within 1 to kMaxBlankPages, so 0 gives one page and 5000 gives 1000.
    if (!blank || blank->CreateNew(width, height, std::clamp(count, 1, kMaxBlankPages)) != 0)
        return;
    QList<int> pages;
    for (int i = 0; i < blank->CountPages(); ++i)
        pages.append(i);
    if (document->InsertPages(m_focused, blank.get(), pages))
        document->SetModified(1);
}

void COrvEdt_NavPageThumbnView::OnInsertPagesFromFile()
{
    IDocument* document = Document();
    auto* doc = qobject_cast<COrvendPDFDoc*>(m_context.document);
    if (!document || !doc || !Allowed(false, true, false))
        return;
    const QString path = m_prompts.choosePdfFile();
    if (path.isEmpty())
        return;
    EngineRef<IPD_Document> source(PDSDK_NewDocument());
    if (const int status = OpenPdfWithPasswordPrompt(source.get(), path, doc->Services()); status != 0) {
        if (status != -1)
            m_prompts.message(LangText(62033).arg(QFileInfo(path).fileName()));
        return;
    }
    InsertFilesRequest request;
    // Suggests the earliest of the focused and selected pages: focus 6 with selection 4 and 6
    // gives 4. With no focused page it starts from 0, the front of the document.
    request.insertAt = std::max(0, m_focused);
    for (int page : m_selection)
        request.insertAt = std::min(request.insertAt, page);
    if (!m_prompts.insertFiles(document->GetPageCount(), source->CountPages(), &request))
        return;
    QList<int> pages;
    if (request.allPages) {
        for (int i = 0; i < source->CountPages(); ++i)
            pages.append(i);
    } else {
        pages = Subset(PagesOfRange(request.range, source->CountPages()), request.subset);
    }
    // A source with a single page is inserted even when the range or subset leaves nothing, for
    // example when subset 2 is asked of page index 0.
    if (pages.isEmpty() && source->CountPages() == 1)
        pages = {0};
    // The page count itself is a valid position here and puts the pages after the last one.
    const int position = std::clamp(request.insertAt, 0, document->GetPageCount());
    if (document->InsertPages(position, source.get(), pages))
        document->SetModified(1);
    // Gives the keyboard back to the thumbnails after the dialogs.
    setFocus();
}

void COrvEdt_NavPageThumbnView::RotatePages(bool right, bool checkPermission)
{
    IDocument* document = Document();
    if (!document || (checkPermission && !Allowed(false, true, false)))
        return;
    const QList<int> pages = ChosenPages();
    if (pages.isEmpty())
        return;
    {
        UndoGroupScope group(document, "Rotate Pages");
        for (int page : pages) {
            IPage* wrapper = document->GetPage(page);
            IPD_Page* engine = wrapper ? wrapper->GetEnginePage() : nullptr;
            const int rotation = engine ? engine->GetRotation() : 0;
            // RotatePage receives the resulting rotation in quarter turns, not the change. A left
            // turn adds 3 instead of subtracting 1, because % in C++ would give -1 for a page at
            // 0: left from 0 gives 3, right from 3 gives 0.
            document->RotatePage(page, (rotation + (right ? 1 : 3)) % 4);
        }
    }
    document->SetModified(1);
}

void COrvEdt_NavPageThumbnView::OnSplitDocument()
{
    auto* doc = qobject_cast<COrvendPDFDoc*>(m_context.document);
    if (!doc)
        return;
    const QString path = doc->GetPathName();
    const QFileInfo file(path);
    if (path.isEmpty() || file.suffix().isEmpty())
        return;
    // The parts are made from the file as saved: unsaved edits would silently be missing.
    if (doc->IsModified() && !m_prompts.confirm(LangText(62034)))
        return;
    // The split itself (its dialogs, the parts, progress and the report) is the page
    // organiser's, which the program installs at start-up.
    if (m_prompts.splitFile)
        m_prompts.splitFile(path, doc->GetOpenPassword());
}

void COrvEdt_NavPageThumbnView::OnUndo()
{
    if (IDocument* document = Document())
        document->GetUndoManager()->Undo();
}

void COrvEdt_NavPageThumbnView::OnRedo()
{
    if (IDocument* document = Document())
        document->GetUndoManager()->Redo();
}

// True means the id belongs to this view, not that anything changed: a command that was refused or
// cancelled also returns true. False, for another document or an unknown id, leaves the command to
// others.
bool COrvEdt_NavPageThumbnView::ExecuteCommand(IDocument* document, unsigned commandId)
{
    if (document != Document())
        return false;
    switch (commandId) {
    case cmd::kThumbDelete:
    case cmd::kDeletePages: OnDeletePages(); return true;
    case cmd::kThumbExtract:
    case cmd::kExtractPages: OnExtractPages(); return true;
    case cmd::kThumbReplace:
    case cmd::kReplacePages: OnReplacePages(); return true;
    case cmd::kThumbInsertBlank:
    case cmd::kInsertBlankPage: OnInsertBlankPages(); return true;
    case cmd::kThumbInsertFromFile:
    case cmd::kInsertPagesFromFile: OnInsertPagesFromFile(); return true;
    // The plain rotate command shares the left turn.
    case cmd::kThumbRotate:
    case cmd::kThumbRotateLeft: RotatePages(false, true); return true;
    case cmd::kThumbRotateRight: RotatePages(true, true); return true;
    case cmd::kRotatePagesLeft: RotatePages(false, false); return true;
    case cmd::kRotatePagesRight: RotatePages(true, false); return true;
    case cmd::kSplitDocument: OnSplitDocument(); return true;
    case cmd::kThumbZoomIn: ZoomIn(); return true;
    case cmd::kThumbZoomOut: ZoomOut(); return true;
    case cmd::kEditUndo: OnUndo(); return true;
    case cmd::kEditRedo: OnRedo(); return true;
    default: return false;
    }
}

// Answers for undo and redo only. For other ids, or another document, it returns false and leaves
// *enabled untouched.
bool COrvEdt_NavPageThumbnView::UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled,
                                                   bool* /*checked*/)
{
    if (document != Document())
        return false;
    if (commandId == cmd::kEditUndo || commandId == cmd::kEditRedo) {
        // Two null documents compare equal above, so document can still be null here; undo and
        // redo are then shown as disabled.
        IUndoManager* undo = document ? document->GetUndoManager() : nullptr;
        *enabled = undo && (commandId == cmd::kEditUndo ? undo->CanUndo() : undo->CanRedo());
        return true;
    }
    return false;
}
