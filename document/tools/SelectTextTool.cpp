/*
 * Drives text selection with the mouse: a press sets an anchor character, moves extend the range
 * stored in the pages, and the release hands it to the translation popup or the button pane. The
 * anchor, last end and page pointers are shared by the handlers, so press, move and release must
 * arrive in that order. Double-clicks take a word, sentence or paragraph instead. The context menu
 * and the pane's commands both act on the page's stored range, and markup commands clear it once
 * they have run.
 */
#include "document/tools/SelectTextTool.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QRegion>
#include <QWidget>

#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IDocument.h"
#include "contracts/IHost.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/tools/SelTextPane.h"
#include "document/tools/SelectTextMarkup.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/PageViewPages.h"
#include "document/view/ViewInputFlags.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_TextPage.h"

namespace {

// Tolerances of the character hit tests, in page units.
constexpr float kPressTolerance = 4.0f;
// Tight, so that the moving end follows characters right under the pointer; a move over blank
// space finds none and leaves the last end standing.
constexpr float kDragTolerance = 1.0f;
constexpr float kHoverTolerance = 10.0f;
// Wider than the press tolerance, so a double-click slightly beside a word still takes it.
constexpr float kWordTolerance = 12.0f;
constexpr float kStructureTolerance = 8.0f;

// Shows the menu and blocks until it closes. The answer is the id stored in the chosen action, or
// 0 when the menu is dismissed, which lands in the caller's default case.
unsigned RunMenuModally(QMenu* menu, const QPoint& globalPoint)
{
    QAction* chosen = menu->exec(globalPoint);
    return chosen ? chosen->data().toUInt() : 0;
}

// One runner for the whole program, shared by every instance of the tool.
CSelectTextTool::MenuRunner g_menuRunner = &RunMenuModally;

// The permission-protected message of the program.
void ShowProtectedMessage(QWidget* parent)
{
    QMessageBox::information(parent, QStringLiteral("OrvendPDF"), LoadLangString("OrvendPDF", 34135));
}

// Null when the page, its view or the view's window is missing, so callers test just this one
// result.
QWidget* ViewWindow(IPage* page)
{
    IPageView* view = page ? page->GetView() : nullptr;
    return view ? view->GetWindow() : nullptr;
}

}  // namespace

// A null runner brings back the real modal menu, so g_menuRunner can be called without a check.
void CSelectTextTool::SetMenuRunner(MenuRunner runner)
{
    g_menuRunner = runner ? runner : &RunMenuModally;
}

CSelectTextTool::~CSelectTextTool()
{
    ClosePane();
}

// The tool deletes itself here, so it must have been created with new, and the caller may not
// touch it after this call.
void CSelectTextTool::Terminate()
{
    ClosePane();
    delete this;
}

int CSelectTextTool::Activate(int /*flag*/)
{
    return 1;
}

// Leaves no trace of the selection: ranges go from all the pages the document has made, and the
// indices and page pointers are reset so that a later activation cannot continue an old drag.
void CSelectTextTool::Deactivate(ITool* /*next*/)
{
    ClosePane();
    if (IDocument* document = m_host ? m_host->GetActiveDocument() : nullptr) {
        for (IPage* page : document->GetMadePages())
            page->SetTextSelection(-1, -1);
    }
    m_anchor = m_lastEnd = m_end = -1;
    m_selecting = 0;
    m_anchorPage = m_currentPage = nullptr;
}

void CSelectTextTool::SetCursor(IPage* page, Qt::CursorShape shape)
{
    if (QWidget* window = ViewWindow(page))
        window->setCursor(shape);
}

// Converts the view point to page units first, because the tolerances are in page units too.
// Callers treat any negative result as no character.
int CSelectTextTool::CharAt(IPage* page, IPD_TextPage* textPage, const QPoint& point, float xTolerance,
                            float yTolerance)
{
    PointF pagePoint{-1, -1};
    page->DeviceToPagePoint(point, &pagePoint);
    return textPage->GetCharIndexAtPos(pagePoint, xTolerance, yTolerance);
}

// Walks the made pages and clears the run of selected ones. With ranges on the pages 3, 4 and 5,
// it skips what comes before 3, clears the three and stops at the next page, which saves asking
// the rest of a long document.
void CSelectTextTool::ClearDocumentSelections(IPage* page)
{
    IDocument* document = page->GetDocument();
    if (!document)
        return;
    // Only a page something asked for can hold a selection.
    bool metSelection = false;
    for (IPage* each : document->GetMadePages()) {
        int from = -1, to = -1;
        each->GetTextSelection(&from, &to);
        if (from >= 0 && to >= 0) {
            each->SetTextSelection(-1, -1);
            metSelection = true;
        } else if (metSelection) {
            // A selection is one run of consecutive pages: the first page without one ends it.
            break;
        }
    }
}

// Starts a drag even when no character is near the point, so that the user can press in a margin
// and pull into the text. Old selections go first, on all pages, since a new drag may begin on a
// page other than the one that held them.
int CSelectTextTool::OnLButtonDown(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    ClosePane();
    IPD_TextPage* textPage = page ? page->GetTextPage() : nullptr;
    if (!textPage || !point)
        return 0;
    ClearDocumentSelections(page);
    m_anchorPage = m_currentPage = page;
    m_selecting = 1;
    const int index = CharAt(page, textPage, *point, kPressTolerance, kPressTolerance);
    // With the anchor at -1, HasDragSelection answers false until the drag meets a character,
    // whatever m_end still holds from before.
    if (index < 0) {
        // The drag anchors at the first character it reaches.
        m_anchor = -1;
        return 1;
    }
    // Anchor and end start equal, which counts as no selection: a plain click without movement
    // therefore offers nothing to copy.
    m_anchor = m_end = index;
    if (m_showIBeam)
        SetCursor(page, Qt::IBeamCursor);
    return 1;
}

// Settles the range of a page the drag leaves when that page is not the anchor page. With the
// anchor on page 3, going from 5 on to 6 selects the whole of 5, while going back from 5 to 4
// clears 5.
void CSelectTextTool::LeavePage(IPage* left, IPage* entered)
{
    IPageView* view = left->GetView();
    if (!view)
        return;
    const int anchorIndex = view->GetPageIndex(m_anchorPage);
    const int leftIndex = view->GetPageIndex(left);
    const int enteredIndex = view->GetPageIndex(entered);
    // Both tests use the view's page indices, not pointers, because only those tell the direction
    // of the drag.
    if (leftIndex < anchorIndex || enteredIndex < leftIndex) {
        left->SetTextSelection(-1, -1);
        return;
    }
    IPD_TextPage* textPage = left->GetTextPage();
    // Ranges include both ends, so the last character of a page with 200 characters is 199.
    if (textPage)
        left->SetTextSelection(0, textPage->CountChars() - 1);
}

void CSelectTextTool::LeaveAnchorPage(IPage* entered)
{
    // The drag goes on to another page: the anchor page's part runs from the anchor to the page's
    // end (to a later page) or from its start to the anchor (to an earlier one), whatever the
    // pointer last touched on it.
    IPageView* view = m_anchorPage->GetView();
    IPD_TextPage* textPage = m_anchorPage->GetTextPage();
    if (!view || !textPage || m_anchor < 0)
        return;
    // With the anchor at 40 on a page of 200 characters, a drag to a later page leaves 40 to 199
    // selected here, and a drag to an earlier page leaves 0 to 40.
    if (view->GetPageIndex(entered) > view->GetPageIndex(m_anchorPage))
        m_anchorPage->SetTextSelection(m_anchor, textPage->CountChars() - 1);
    else
        m_anchorPage->SetTextSelection(0, m_anchor);
}

// Without a pressed button this just picks the cursor. During a drag it first settles the page
// being left, then sets the range on the page under the pointer, and last records that page as
// current, which the next move compares against.
int CSelectTextTool::OnMouseMove(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    IPD_TextPage* textPage = page ? page->GetTextPage() : nullptr;
    if (!textPage || !point)
        return 0;
    if (!m_selecting) {
        if (m_showIBeam) {
            const bool overText = CharAt(page, textPage, *point, kHoverTolerance, kHoverTolerance) >= 0;
            SetCursor(page, overText ? Qt::IBeamCursor : Qt::ArrowCursor);
        }
        return 1;
    }
    // Both pages are set by the press and cleared by the release, so a drag without them has
    // nothing to extend.
    if (!m_anchorPage || !m_currentPage)
        return 0;
    int from = m_anchor;
    // LeavePage handles a page that is neither the anchor's nor the new one; LeaveAnchorPage
    // handles the first step away from the anchor page. Both need m_currentPage to still name the
    // page being left.
    if (page != m_anchorPage || page != m_currentPage) {
        if (m_anchorPage != m_currentPage && m_currentPage != page)
            LeavePage(m_currentPage, page);
        else if (m_currentPage == m_anchorPage && page != m_anchorPage)
            LeaveAnchorPage(page);
        // On a page other than the anchor page the selection runs from the page's first character.
        from = 0;
    }
    const int index = CharAt(page, textPage, *point, kDragTolerance, kDragTolerance);
    if (index >= 0) {
        // The press found no character, so the first one reached becomes the anchor. The range
        // also starts there and not at -1, which would mean no selection.
        if (m_anchor == -1)
            m_anchor = from = index;
        page->SetTextSelection(from, index);
        m_end = index;
        if (m_showIBeam)
            SetCursor(page, Qt::IBeamCursor);
    }
    // Updated even when no character was hit, so crossing a page's margin still counts as entering
    // that page.
    m_currentPage = page;
    return 1;
}

// Ends the drag, saves its end for the context menu and passes the finished selection on. The page
// pointers are dropped here, so nothing holds on to a page between drags.
int CSelectTextTool::OnLButtonUp(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    if (!m_selecting || !page)
        return 0;
    IPD_TextPage* textPage = page->GetTextPage();
    if (!textPage)
        return 0;
    // The button came up on a page that no move has reported yet, so its range is set here, from
    // its first character to the one under the pointer.
    if (page != m_anchorPage && page != m_currentPage && point) {
        const int index = CharAt(page, textPage, *point, kDragTolerance, kDragTolerance);
        if (index >= 0)
            page->SetTextSelection(0, index);
    }
    m_selecting = 0;
    m_anchorPage = m_currentPage = nullptr;
    // The context menu reads m_anchor with m_lastEnd, not m_end, which already changes during the
    // next press.
    m_lastEnd = m_end;
    // Translate-text mode: every finished selection goes to the translation card.
    if (m_host && (m_host->GetModeFlags() & 1) && IsCurrentTool() && HasUsableSelection(page)) {
        if (IPageView* view = page->GetView())
            view->ShowSelectionPopup(page);
        return 1;
    }
    OpenPane(page);
    return 1;
}

// False while the tool works under "Hand", as the host then names "Hand" as current. The release
// uses this to choose between the translation popup and the pane.
bool CSelectTextTool::IsCurrentTool() const
{
    return m_host && m_host->GetCurrentTool() == this;
}

// Ranges include both ends, so one selected character has equal ends and does not count as usable
// here.
bool CSelectTextTool::HasUsableSelection(IPage* page)
{
    int from = -1, to = -1;
    page->GetTextSelection(&from, &to);
    return from != -1 && to != -1 && from != to;
}

// Joins the rectangles of the selected range, in device coordinates. Without a text page or a
// selection the box stays null.
QRect CSelectTextTool::SelectionBox(IPage* page)
{
    QRect box;
    IPD_TextPage* textPage = page->GetTextPage();
    int from = -1, to = -1;
    page->GetTextSelection(&from, &to);
    if (!textPage || from < 0 || to < 0)
        return box;
    // GetRangeRect takes just an index, so it relies on this call to have fixed the range; keep
    // the two together.
    const int count = textPage->CountRangeRects(from, to);
    for (int i = 0; i < count; ++i) {
        FloatRect r;
        if (textPage->GetRangeRect(i, &r) != 0)
            continue;
        QRect device;
        page->PageToDeviceRect(r, &device);
        // Uniting a null QRect with another gives the other, so the first rectangle needs no
        // special case.
        box = box.united(device);
    }
    return box;
}

// A 120 by 30 pane for a selection at (100, 50) sized 200 by 20 gets left 100 + 100 - 60 = 140 and
// top 50 - 12 - 30 = 8. With the selection's top at 20 the result would be -22, so the pane goes
// below it, at 20 + 20 + 12 = 52.
QRect CSelectTextTool::PlacePane(const QRect& selection, const QRect& client, const QSize& paneSize)
{
    const int width = paneSize.width();
    const int height = paneSize.height();
    const int left = selection.left() + selection.width() / 2 - width / 2;
    int bottom = selection.top() - kPaneGap;
    int top = bottom - height;
    if (top < 0)
        top = selection.top() + selection.height() + kPaneGap;
    QRect pane(left, top, width, height);
    // Edges are computed as position plus size because QRect's own bottom() and right() lie one
    // pixel short of that.
    const int clientBottom = client.top() + client.height();
    const int clientRight = client.left() + client.width();
    if (pane.top() + pane.height() > clientBottom)
        pane.moveTop(clientBottom - pane.height());
    if (pane.left() < 0)
        pane.moveLeft(0);
    // The right edge is checked last, so a pane wider than the client area ends at the right edge
    // and sticks out on the left.
    if (pane.left() + pane.width() > clientRight)
        pane.moveLeft(clientRight - pane.width());
    return pane;
}

// Shows the pane only while "Hand" is the current tool. Any earlier pane is closed first, so
// m_pane never has to track two.
void CSelectTextTool::OpenPane(IPage* page)
{
    ClosePane();
    ITool* current = m_host ? m_host->GetCurrentTool() : nullptr;
    if (!current || qstrcmp(current->GetName(), "Hand") != 0)
        return;
    QWidget* window = ViewWindow(page);
    if (!page->GetTextPage() || !window)
        return;
    m_pane = new CSelTextPane(window);
    m_pane->SetTarget(page, this);
    if (!HasUsableSelection(page))
        return;
    // The buttons are refreshed before the pane is measured, since size() goes into the placement.
    m_pane->RefreshButtons();
    const QRect placed = PlacePane(SelectionBox(page), window->rect(), m_pane->size());
    // The pane is a child of the view window, so it is placed in client coordinates.
    m_pane->setGeometry(placed);
    m_pane->show();
    m_pane->raise();
}

// May be called at any time and repeatedly: m_pane is a QPointer, so it also turns null if the
// parent window destroys the pane first.
void CSelectTextTool::ClosePane()
{
    if (m_pane) {
        // The pane may be closing from one of its own buttons' clicks: delete it afterwards.
        m_pane->hide();
        m_pane->deleteLater();
    }
    m_pane = nullptr;
}

// Scrolling moves the text away from under the pane, so the pane closes. The 0 returned here
// differs from the 1 the other handlers give for handled input.
int CSelectTextTool::OnMouseWheel(IPage* /*page*/, unsigned /*keyFlags*/, short /*delta*/, QPoint* /*point*/)
{
    ClosePane();
    return 0;
}

// Ctrl is tested before Shift, so both together select a sentence. If no word is near the point,
// the range stays at -1 and the page's selection is not touched.
int CSelectTextTool::OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point)
{
    ClosePane();
    IPD_TextPage* textPage = page ? page->GetTextPage() : nullptr;
    if (!textPage || !point)
        return 0;
    // The keys held with the click choose the unit: Ctrl a sentence, Shift a paragraph.
    int from = -1, to = -1;
    if (keyFlags & ViewInput::kControl) {
        if (!SelectUnitByStructure(page, *point, false, &from, &to))
            return 0;
    } else if (keyFlags & ViewInput::kShift) {
        if (!SelectUnitByStructure(page, *point, true, &from, &to))
            return 0;
    } else {
        const int index = CharAt(page, textPage, *point, kWordTolerance, kWordTolerance);
        if (index >= 0) {
            from = textPage->GetWordBoundary(index, -1);
            // The forward boundary is the position after the word, while ranges include their last
            // character. A word at 10 to 14 has the boundaries 10 and 15, hence the minus one.
            to = textPage->GetWordBoundary(index, +1) - 1;
        }
    }
    if (from >= 0 && to >= 0)
        page->SetTextSelection(from, to);
    return 1;
}

// Finds the sentence or paragraph in the analysed structure, then translates its ends into text
// page indices. The two number characters separately, so a place on the page links them. An end
// that finds no character comes back negative, which the caller checks before selecting.
int CSelectTextTool::SelectUnitByStructure(IPage* page, const QPoint& point, bool paragraph, int* from, int* to)
{
    IPD_TextPage* textPage = page->GetTextPage();
    IPD_LogicalStructAnalyser* analyser = page->GetStructAnalyser();
    if (!textPage || !analyser)
        return 0;
    PointF pagePoint{-1, -1};
    page->DeviceToPagePoint(point, &pagePoint);
    IPD_Paragraph* para = analyser->ParagraphAt(&pagePoint);
    if (!para)
        return 0;
    const int k = para->GetCharIndexAtPoint(&pagePoint);
    if (k < 0)
        return 0;
    int lo = -1, hi = -1;
    if (paragraph) {
        // The two values go in as the first and last line numbers; after the call they are used as
        // character positions within the paragraph.
        lo = 0;
        hi = para->CountLines() - 1;
        para->GetParagraphRange(k, &lo, &hi);
    } else {
        para->GetSentenceRange(k, &lo, &hi);
        // Equal ends mean that there is no sentence to select.
        if (lo == hi)
            return 0;
    }
    // Each end is found on the text page at the vertical middle of its character's left edge.
    const float yTolerance = paragraph ? kStructureTolerance : 0.0f;
    // With the two corner points at heights 700 and 688, the probe looks at 688 + 12 / 2 = 694,
    // half way up the character and so away from the neighbouring lines.
    const auto probe = [&](int position) {
        PointF a{-1, -1}, b{-1, -1};
        para->GetCharPosition(position, &a, &b);
        const PointF middle{a.x, b.y + (a.y - b.y) / 2};
        return textPage->GetCharIndexAtPos(middle, kStructureTolerance, yTolerance);
    };
    *from = probe(lo);
    *to = probe(hi);
    return 1;
}

// A press inside the selection keeps it for the menu that opens on release; a press elsewhere
// drops this page's range.
int CSelectTextTool::OnRButtonDown(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    ClosePane();
    if (!page)
        return 0;
    QRegion previous, current;
    page->GetSelectionRegions(&previous, &current);
    if (!point || !current.contains(*point))
        page->SetTextSelection(-1, -1);
    return 1;
}

bool CSelectTextTool::HasDragSelection(int anchor, int lastEnd)
{
    // A drag that ran backwards (anchor after its end) is a selection too.
    return anchor >= 0 && lastEnd >= 0 && anchor != lastEnd;
}

// GetPermissions fills seven flags in one call, so all seven need a variable though one is read.
int CSelectTextTool::CopyAllowed(IDocument* document)
{
    int modify = 0, assemble = 0, annotate = 0, fill = 0, copy = 0, extract = 0, edit = 0;
    document->GetPermissions(&modify, &assemble, &annotate, &fill, &copy, &extract, &edit);
    return copy ? 1 : 0;
}

int CSelectTextTool::AnnotateAllowed(IDocument* document)
{
    int modify = 0, assemble = 0, annotate = 0, fill = 0, copy = 0, extract = 0, edit = 0;
    document->GetPermissions(&modify, &assemble, &annotate, &fill, &copy, &extract, &edit);
    return annotate ? 1 : 0;
}

// Opens the menu on release, and only over the selection. It returns 0 when something needed is
// missing, 1 when the point lies outside the selection, and -1 after the menu has been shown,
// whether or not an item was chosen.
int CSelectTextTool::OnRButtonUp(IPage* page, unsigned /*keyFlags*/, QPoint* point)
{
    if (!page || !point)
        return 0;
    QRegion previous, current;
    page->GetSelectionRegions(&previous, &current);
    if (!current.contains(*point))
        return 1;
    QWidget* window = ViewWindow(page);
    if (!window)
        return 0;
    IDocument* document = page->GetDocument();
    // Copy and the markup items are enabled by the last drag's indices, not by the page's range;
    // the permissions narrow them further.
    const bool selection = HasDragSelection(m_anchor, m_lastEnd);
    const bool copyOk = document && CopyAllowed(document) && selection;
    const bool annotateOk = document && AnnotateAllowed(document) && selection;

    QMenu menu(window);
    // Each item's text is the string of the same text (section "OrvendPDF").
    const auto add = [&menu](unsigned textId, unsigned id, bool enabled) {
        QAction* action = menu.addAction(LoadLangString("OrvendPDF", textId));
        action->setData(id);
        action->setEnabled(enabled);
    };
    add(57634, cmd::kEditCopy, copyOk);  // 复制
    add(57642, cmd::kEditSelectAll, true);  // 全选
    add(32827, cmd::kEditDeselectAll, true);  // 全部取消
    menu.addSeparator();
    add(12793, cmd::kSelectionHighlight, annotateOk);  // 高亮
    add(12794, cmd::kSelectionUnderline, annotateOk);  // 下划线
    add(12795, cmd::kSelectionStrikeOut, annotateOk);  // 删除线

    // The menu lives on the stack, so the runner has to finish with it before returning.
    const unsigned chosen = g_menuRunner(&menu, window->mapToGlobal(*point));
    switch (chosen) {
    case cmd::kEditCopy: RunViewCopy(page); break;
    case cmd::kEditSelectAll: SelectAllOf(page); break;
    case cmd::kEditDeselectAll: DeselectAll(page); break;
    case cmd::kSelectionHighlight:
    case cmd::kSelectionUnderline:
    case cmd::kSelectionStrikeOut: {
        const int kind = chosen == cmd::kSelectionHighlight ? kHighlightKind
            : chosen == cmd::kSelectionUnderline            ? kUnderlineKind
                                                            : kStrikeOutKind;
        FinishMarkup(page, MakeMarkup(page, kind));
        break;
    }
    default: break;
    }
    return -1;
}

// Sets the anchor and last end as if the whole page had been dragged over, so that the menu
// enables its items for this selection too.
void CSelectTextTool::SelectAllOf(IPage* page)
{
    IPD_TextPage* textPage = page->GetTextPage();
    if (!textPage)
        return;
    m_anchor = 0;
    m_lastEnd = textPage->CountChars() - 1;
    page->SetTextSelection(m_anchor, m_lastEnd);
}

void CSelectTextTool::DeselectAll(IPage* page)
{
    m_anchor = m_lastEnd = -1;
    page->SetTextSelection(-1, -1);
}

void CSelectTextTool::RunViewCopy(IPage* page)
{
    // The view's own Copy command: it copies the selection of its current page.
    if (auto* view = CPageViewFacade::ViewOf(page->GetView()))
        view->ExecuteCommand(cmd::kEditCopy);
}

// Gathers the text before looking at the permissions, so a copy with nothing selected never asks
// for a password. The result is 1 only when text was handed to the view for the clipboard.
int CSelectTextTool::Copy(IPage* page)
{
    IDocument* document = page ? page->GetDocument() : nullptr;
    IPD_TextPage* textPage = page ? page->GetTextPage() : nullptr;
    if (!document || !textPage)
        return 0;
    // A selection dragged over pages copies every page's part, not only this page's.
    auto* pageView = CPageViewFacade::ViewOf(page->GetView());
    QString text;
    if (pageView) {
        text = pageView->Pages().SelectedTextOfPages();
    } else {
        int from = -1, to = -1;
        page->GetTextSelection(&from, &to);
        if (from >= 0 && to >= 0)
            text = QString::fromUtf8(textPage->GetTextRange(from, to));
    }
    // Nothing selected: the copy is not this tool's ("Hand" keeps it as its sub-tool after a drag
    // over text), so that the selected annotations are copied instead.
    if (text.isEmpty())
        return 0;
    int modify = 0, assemble = 0, annotate = 0, fill = 0, copy = 0, extract = 0, edit = 0;
    document->GetPermissions(&modify, &assemble, &annotate, &fill, &copy, &extract, &edit);
    // Both flags are needed. If either is missing, the user may unlock the copy with the owner
    // password, and the rights are asked again afterwards because the prompt may have been
    // cancelled.
    if (!copy || !extract) {
        document->AskOwnerPassword();
        if (!document->HasOwnerRights()) {
            ShowProtectedMessage(ViewWindow(page));
            return 0;
        }
    }
    if (IPageView* view = page->GetView())
        view->CopyTextToClipboard(text);
    return 1;
}

// Runs a command on the page's selection. Commands that need no markup are handled first, then the
// markup tool gets its chance, and the last switch makes the markup here if there is no such tool.
int CSelectTextTool::ExecSelectionCommand(IPage* page, unsigned commandId)
{
    ClosePane();
    IPageView* view = page ? page->GetView() : nullptr;
    if (!view || !page->GetTextPage() || !HasUsableSelection(page))
        return 0;
    // Measured now, while the selection still exists; the bookmark takes its position from this
    // box.
    const QRect box = SelectionBox(page);
    // A markup is an annotation: a document that forbids annotating gets none, from the pane as
    // from the selection's own menu.
    const bool markup = commandId == cmd::kSelectionHighlight || commandId == cmd::kSelectionUnderline ||
        commandId == cmd::kSelectionStrikeOut || commandId == cmd::kSelectionSquiggly ||
        commandId == cmd::kSelectionComment;
    IDocument* document = page->GetDocument();
    if (markup && !(document && AnnotateAllowed(document)))
        return 0;
    switch (commandId) {
    case cmd::kEditDeselectAll: DeselectAll(page); return 0;
    case cmd::kEditCopy: RunViewCopy(page); return 0;
    case cmd::kEditSelectAll: SelectAllOf(page); return 0;
    case cmd::kSelectionTranslate: view->ShowSelectionPopup(page); return 1;
    default: break;
    }
    // A comment also passes through here, so its case below runs only when no highlight tool was
    // found.
    if (markup && MarkUpWithTool(page, commandId))
        return 0;
    switch (commandId) {
    case cmd::kSelectionHighlight: FinishMarkup(page, MakeMarkup(page, kHighlightKind)); return 0;
    case cmd::kSelectionUnderline: FinishMarkup(page, MakeMarkup(page, kUnderlineKind)); return 0;
    case cmd::kSelectionStrikeOut: FinishMarkup(page, MakeMarkup(page, kStrikeOutKind)); return 0;
    case cmd::kSelectionSquiggly: FinishMarkup(page, MakeMarkup(page, kSquigglyKind)); return 0;
    case cmd::kSelectionComment: {
        // A highlight whose popup note opens for typing.
        IPD_Annot* made = MakeMarkup(page, kHighlightKind);
        FinishMarkup(page, made);
        // FinishMarkup has cleared the selection by now, but the note needs only the annotation
        // itself. If none was made, no handler is fetched.
        IAnnotHandler* handler = (made && m_host) ? m_host->GetAnnotHandlerByType(kHighlightKind) : nullptr;
        if (handler)
            handler->OpenPopupNote(page, made);
        return 0;
    }
    case cmd::kSelectionBookmark: AddBookmarkFromSelection(page, box); return 0;
    case cmd::kSelectionLink: {
        // The link tool makes links; over the selection's box as over a dragged rectangle.
        ITool* linker = m_host ? m_host->FindTool("RectLink") : nullptr;
        return linker ? linker->ExecSelectionCommand(page, commandId) : 0;
    }
    default: return 0;
    }
}

void CSelectTextTool::AddBookmarkFromSelection(IPage* page, const QRect& box)
{
    IPD_TextPage* textPage = page->GetTextPage();
    int from = -1, to = -1;
    page->GetTextSelection(&from, &to);
    // The caller has already checked that the page has a text page and a usable selection, so
    // neither is tested again.
    const char* text = textPage->GetTextRange(from, to);
    if (!text || !*text)
        return;
    FloatRect r;
    page->DeviceToPageRect(box, &r);
    IPageView* view = page->GetView();
    // The bookmark points at the selection's top-left corner.
    page->AddBookmark(QString::fromUtf8(text), r.left, r.top, view ? view->GetZoom() : 0.0f);
}

// Returns true once a tool was found, whatever that tool answered, so the caller does not make a
// second markup.
bool CSelectTextTool::MarkUpWithTool(IPage* page, unsigned commandId)
{
    // The markup tool of the kind makes it as the user's own drag would, with the kind's defaults
    // (colour, author, subject); without the annotation tools the markup is made here.
    const char* name = commandId == cmd::kSelectionUnderline ? "Underline"
        : commandId == cmd::kSelectionStrikeOut              ? "StrikeOut"
        : commandId == cmd::kSelectionSquiggly               ? "Squiggly"
                                                             : "Highlight";
    ITool* marker = m_host ? m_host->FindTool(name) : nullptr;
    // The test against this keeps the tool from calling its own ExecSelectionCommand without end.
    if (!marker || marker == this)
        return false;
    marker->ExecSelectionCommand(page, commandId);
    m_anchor = m_lastEnd = -1;
    page->SetTextSelection(-1, -1);
    if (IPageView* view = page->GetView())
        view->Invalidate();
    return true;
}

IPD_Annot* CSelectTextTool::MakeMarkup(IPage* page, int kind)
{
    return CSelectTextMarkup::Make(page, kind);
}

// Accepts a null annotation: the steps for a new markup are then skipped, but the selection is
// still cleared and the view redrawn.
void CSelectTextTool::FinishMarkup(IPage* page, IPD_Annot* annot)
{
    if (annot) {
        if (IPageView* view = page->GetView()) {
            view->NotifyAnnotAdded(page, annot);
            // The viewer draws annotations into the page: the new markup needs drawing.
            view->InvalidateAnnot(page, annot->GetRect());
        }
        CSelectTextMarkup::SelectWithHandler(m_host, page, annot);
    }
    m_anchor = m_lastEnd = -1;
    page->SetTextSelection(-1, -1);
    if (IPageView* view = page->GetView())
        view->Invalidate();
}
