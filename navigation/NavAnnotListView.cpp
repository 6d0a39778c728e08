/*
 * Lists a document's annotations grouped by page, and lets the user search, select and delete
 * them. A zero-interval timer reads one page per tick into m_groups, which stays sorted by page; a
 * search copies matching entries into m_results, and m_searching decides which of the two lists is
 * laid out, hit-tested and painted. LayOut gives entries rectangles in unscrolled list
 * coordinates, and m_offset is added when painting or testing the mouse. A change to the lists
 * needs LayOut before the next paint. Entries hold a page and a handle, which LiveAnnot resolves
 * when needed.
 */
#include "navigation/NavAnnotListView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>
#include <utility>

#include "contracts/IHost.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "contracts/IUndoManager.h"
#include "document/undo/AnnotDeleteUndo.h"
#include "document/items/AnnotDocItem.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_TextPage.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavText.h"
#include "services/LangService.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

namespace {

constexpr int kGroupHeader = 60;
constexpr int kMenuButton = 24;

// "yyyy-mm-dd hh:mm:ss" from a PDF date: the digits from the first one on, missing fields 0.
QString DisplayDate(const char* pdfDate)
{
    // A null date becomes an empty text, which has no digit, so all six fields stay 0.
    const QString text = QString::fromUtf8(pdfDate ? pdfDate : "");
    const qsizetype first = text.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
    int fields[6] = {};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    qsizetype at = first < 0 ? text.size() : first;
    // The inner loop stops at the first character that is not a digit and does not step over it,
    // so the later fields stay 0 as well. A text with only four digits gives the year and 00 for
    // everything after it; a time zone behind the seconds is not read.
    for (int f = 0; f < 6; ++f)
        for (int d = 0; d < widths[f] && at < text.size() && text[at].isDigit(); ++d, ++at)
            fields[f] = fields[f] * 10 + text[at].digitValue();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", fields[0], fields[1], fields[2], fields[3], fields[4],
                             fields[5]);
}

bool Listed(int subtype)
{
    // A popup is the note window of another annotation and would show the same comment twice; a
    // link is no comment.
    return subtype != PD_ANNOT_POPUP && subtype != PD_ANNOT_LINK;
}

}  // namespace

COrvEdt_NavAnnotListView::COrvEdt_NavAnnotListView(const CNavContext& context, QWidget* parent)
    : CNavPane(context, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is down, and hovering would not
    // be noticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_contentsFont.setPixelSize(16);
    m_infoFont.setPixelSize(12);
    m_headerFont.setPixelSize(16);
    m_headerFont.setBold(true);
    // Interval 0 fires once per pass of the event loop, so input and painting get their turn
    // between two pages of a long document.
    m_loadTimer.setInterval(0);
    connect(&m_loadTimer, &QTimer::timeout, this, [this] {
        IDocument* document = Document();
        // The page count is asked again on each tick, so a document that has become shorter ends
        // the loading instead of reading past its last page.
        if (!document || m_nextPage >= document->GetPageCount()) {
            m_loadTimer.stop();
            return;
        }
        ReadPage(m_nextPage++, false);
        LayOut();
        update();
    });
    if (m_context.host)
        m_context.host->AddDocObserver(this);
}

COrvEdt_NavAnnotListView::~COrvEdt_NavAnnotListView()
{
    // Pairs with AddDocObserver in the constructor; otherwise the host would keep a pointer to a
    // destroyed view.
    if (m_context.host)
        m_context.host->RemoveDocObserver(this);
}

IDocument* COrvEdt_NavAnnotListView::Document() const
{
    return m_context.document;
}

CNavPaneTitleBar* COrvEdt_NavAnnotListView::CreateHeader(QWidget* parent)
{
    auto* header = new CNavPaneTitleBar(parent);
    header->SetTitleLine(88);
    // Sorting, filtering and comment import/export are not offered yet: their controls are shown
    // disabled rather than answering a click with nothing.
    auto* options = new QMenu(header);
    // The texts have ids of their own: the commands' ids name the watermark and background
    // commands in the language files.
    for (const auto& [id, textId] : {std::pair{cmd::kCommentImport, 62037u}, std::pair{cmd::kCommentExport, 62038u}}) {
        QAction* action = options->addAction(NavText(textId));
        action->setData(id);
        action->setEnabled(false);
    }
    header->AddButton(cmd::kNavPaneOptions, "Navagation\\Options.pdf", NavText(34324), options);
    header->AddButton(cmd::kCommentSort, "Navagation\\Annot\\SortItem.pdf", NavText(34336))->setEnabled(false);
    header->AddButton(cmd::kCommentExpandAll, "Navagation\\Annot\\ExpandAll.pdf", NavText(34337));
    header->AddButton(cmd::kCommentCollapseAll, "Navagation\\Annot\\CollapseAll.pdf", NavText(34338));
    header->AddButton(cmd::kCommentFilter, "Navagation\\Annot\\Filter.pdf", NavText(34339))->setEnabled(false);
    auto* row = new QWidget(header);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 4, 0);
    m_searchBox = new QLineEdit(row);
    // The pane is narrow: its box says "Search" (the pane says what in), the full "Search
    // comments" is its tip, which fits no language's box at the pane's width.
    m_searchBox->setPlaceholderText(NavText(33102));
    m_searchBox->setToolTip(NavText(34341));
    m_searchBox->setClearButtonEnabled(true);
    auto* search = new CNavIconButton(cmd::kCommentSearch, SkinPath(QStringLiteral("Navagation\\Annot\\Search.pdf")),
                                      NavText(34341), 20, row);
    layout->addWidget(m_searchBox);
    layout->addWidget(search);
    // The width of 200 is only a start value; eventFilter sets the real one when the header is
    // resized. The 44 and 32 must match the numbers there.
    row->setGeometry(0, 44, 200, 32);
    // The search row spans the header's width.
    header->installEventFilter(this);
    connect(m_searchBox, &QLineEdit::returnPressed, this, [this] { Search(m_searchBox->text()); });
    connect(search, &CNavIconButton::commandTriggered, this, [this] { Search(m_searchBox->text()); });
    // Emptying the box, by its clear button or by hand, ends the search at once. Other edits wait
    // for Return or the button.
    connect(m_searchBox, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            ClearSearch();
    });
    connect(header, &CNavPaneTitleBar::commandTriggered, this, [this](unsigned id) {
        if (id == cmd::kCommentExpandAll || id == cmd::kCommentCollapseAll) {
            // This changes every group, also while search results are shown; the new fold state is
            // then seen when the search is cleared.
            for (Group& group : m_groups)
                group.expanded = id == cmd::kCommentExpandAll;
            LayOut();
            update();
        }
    });
    m_searchRow = row;
    return header;
}

bool COrvEdt_NavAnnotListView::eventFilter(QObject* watched, QEvent* event)
{
    // m_searchRow is set only at the end of CreateHeader, so the null test covers resizes that
    // arrive before that. The event still goes on to the base class, and the header handles its
    // own resize as usual.
    if (event->type() == QEvent::Resize && m_searchRow && watched == m_searchRow->parent())
        m_searchRow->setGeometry(0, 44, static_cast<QWidget*>(watched)->width(), 32);
    return CNavPane::eventFilter(watched, event);
}

void COrvEdt_NavAnnotListView::OnInitialUpdate()
{
    // Loading starts once. Without a document m_loaded stays false, so a later call can still
    // start it.
    if (m_loaded || !Document())
        return;
    m_loaded = true;
    m_nextPage = 0;
    m_loadTimer.start();
}

void COrvEdt_NavAnnotListView::StructureChanged(IDocument* document)
{
    if (document != Document())
        return;
    // Page numbers and annotation lists changed: the list is read again at once, so it never
    // shows entries of pages that moved or went.
    RebuildAll();
}

void COrvEdt_NavAnnotListView::RebuildAll()
{
    // The timer must stop first: its page counter belongs to the old structure, and this method
    // reads all pages itself.
    m_loadTimer.stop();
    m_groups.clear();
    m_results.clear();
    m_searching = false;
    m_selectedPage = m_hoveredPage = m_pressedPage = -1;
    IDocument* document = Document();
    const int pages = document ? document->GetPageCount() : 0;
    for (int page = 0; page < pages; ++page)
        ReadPage(page, false);
    m_loaded = true;
    // Puts the counter at the end, so the pages just read do not count as still to be loaded.
    m_nextPage = pages;
    // The old hits were dropped above, so a text still in the box is searched again in the new
    // entries.
    if (m_searchBox && !m_searchBox->text().isEmpty())
        Search(m_searchBox->text());
    LayOut();
    update();
}

COrvEdt_NavAnnotListView::Entry COrvEdt_NavAnnotListView::MakeEntry(int page, IPD_Annot* annot) const
{
    Entry entry;
    entry.page = page;
    entry.handle = annot->GetHandle();
    entry.subtype = annot->GetSubtype();
    entry.contents = QString::fromUtf8(annot->GetContents());
    // Text markup often carries no note of its own; the entry then shows the words it marks, and
    // the search finds them too.
    if (entry.contents.isEmpty() && IsTextMarkup(entry.subtype))
        entry.contents = MarkedText(page, annot);
    entry.info = QString::fromUtf8(annot->GetAuthor()) + QStringLiteral(", ") + DisplayDate(annot->GetDate(0));
    return entry;
}

bool COrvEdt_NavAnnotListView::IsTextMarkup(int subtype)
{
    return subtype == PD_ANNOT_HIGHLIGHT || subtype == PD_ANNOT_UNDERLINE || subtype == PD_ANNOT_SQUIGGLY ||
        subtype == PD_ANNOT_STRIKE_OUT;
}

QString COrvEdt_NavAnnotListView::MarkedText(int page, IPD_Annot* annot) const
{
    // The characters whose middle lies in one of the markup's quadrilaterals (four points each:
    // upper left, upper right, lower left, lower right), up to an excerpt's length.
    constexpr int kExcerptChars = 200;
    IDocument* document = Document();
    IPage* wrapper = document ? document->GetPage(page) : nullptr;
    const int points = annot->CountPoints();
    if (!wrapper || points < 4)
        return QString();
    // The page is parsed before its text is loaded, because the text page is built from the parsed
    // page content.
    if (IPD_Page* enginePage = wrapper->GetEnginePage(); enginePage && !enginePage->IsParsed())
        enginePage->Parse();
    IPD_TextPage* text = wrapper->GetTextPage();
    if (!text || points < 4 || (!text->IsLoaded() && text->Load() != 0))
        return QString();
    std::vector<PointF> quad(static_cast<size_t>(points));
    annot->GetPoints(quad.data(), points);
    QList<QRectF> boxes;
    // Takes four points at a time; a remainder of fewer than four is ignored. With 9 points, the
    // quadrilaterals start at 0 and 4, and the last point is dropped.
    for (int q = 0; q + 3 < points; q += 4) {
        QRectF box;
        // QRectF::united ignores a rectangle whose width and height are both 0, so each corner is
        // widened by 0.01 to count. Corners at x 100 and 150 give a box from 100 to 150.01, in
        // whatever order they come.
        for (int k = 0; k < 4; ++k)
            box = box.united(QRectF(quad[q + k].x, quad[q + k].y, 0, 0).normalized().adjusted(0, 0, 0.01, 0.01));
        boxes.append(box);
    }
    QString excerpt;
    // A negative value means that no character was taken yet, so the excerpt does not start with a
    // separating space.
    int last = -2;
    for (int i = 0, count = text->CountChars(); i < count && excerpt.size() < kExcerptChars; ++i) {
        PointF upperLeft{}, lowerRight{};
        // A character without a box cannot be placed and is skipped. It also leaves last
        // unchanged, so the next character taken counts as apart from the one before.
        if (text->GetCharBox(i, &upperLeft, &lowerRight) != 0)
            continue;
        const QPointF middle((upperLeft.x + lowerRight.x) / 2, (upperLeft.y + lowerRight.y) / 2);
        if (!std::any_of(boxes.begin(), boxes.end(), [&](const QRectF& box) { return box.contains(middle); }))
            continue;
        // Characters apart on the page (another line) are kept apart in the excerpt.
        if (last >= 0 && i != last + 1 && !excerpt.endsWith(u' '))
            excerpt += u' ';
        const char* one = text->GetText(i, 1);
        excerpt += QString::fromUtf8(one ? one : "");
        last = i;
    }
    // Line breaks and runs of blanks from the page text become single spaces, so the excerpt wraps
    // only by the entry's width.
    return excerpt.simplified();
}

// Reads one page's annotations into a new group and puts it into m_groups. Reading a page again
// replaces its group and does not add a second one, but a fold state the user had set is lost with
// the old group. keepEmpty lets a page without listed annotations have a group too.
void COrvEdt_NavAnnotListView::ReadPage(int page, bool keepEmpty)
{
    IDocument* document = Document();
    IPage* wrapper = document ? document->GetPage(page) : nullptr;
    IPD_AnnotList* list = wrapper ? wrapper->GetAnnotList() : nullptr;
    if (!list)
        return;
    Group group;
    group.page = page;
    for (int i = 0; i < list->Count(); ++i) {
        IPD_Annot* annot = list->GetAnnot(i);
        if (annot && Listed(annot->GetSubtype()))
            group.entries.append(MakeEntry(page, annot));
    }
    if (group.entries.isEmpty() && !keepEmpty)
        return;
    // Finds the first group at or after this page, which keeps the order. With groups for pages 0,
    // 3 and 7, page 5 goes in before 7, and page 3 replaces its own group.
    auto at = std::find_if(m_groups.begin(), m_groups.end(), [page](const Group& g) { return g.page >= page; });
    if (at != m_groups.end() && at->page == page)
        *at = group;
    else
        m_groups.insert(at, group);
}

void COrvEdt_NavAnnotListView::AddAnnot(int pageIndex, IPD_Annot* annot)
{
    if (!annot || pageIndex < 0)
        return;
    auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& g) { return g.page == pageIndex; });
    if (group == m_groups.end()) {
        // A page without a group is read as a whole from its annotation list. If the loading timer
        // reaches that page later, ReadPage replaces this group.
        ReadPage(pageIndex, true);
    } else {
        const int handle = annot->GetHandle();
        // The same annotation may be reported again, for instance after its page was read with it
        // already there; the handle keeps it from being listed twice.
        const bool listed = std::any_of(group->entries.begin(), group->entries.end(),
                                        [handle](const Entry& e) { return e.handle == handle; });
        if (!listed)
            group->entries.append(MakeEntry(pageIndex, annot));
    }
    LayOut();
    update();
}

void COrvEdt_NavAnnotListView::RemoveAnnot(int pageIndex, IPD_Annot* annot)
{
    if (!annot)
        return;
    const int handle = annot->GetHandle();
    const auto same = [&](const Entry& e) { return e.page == pageIndex && e.handle == handle; };
    // Search hits are copies of the group entries, so the entry has to go from both lists.
    m_results.removeIf(same);
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        if (m_groups[g].page != pageIndex)
            continue;
        m_groups[g].entries.removeIf(same);
        if (m_groups[g].entries.isEmpty())
            m_groups.removeAt(g);
        // A page has at most one group, so the search ends here. This also matters after removeAt,
        // when index g already means the next group.
        break;
    }
    // The removed entry is forgotten wherever it was remembered.
    if (m_selectedPage == pageIndex && m_selectedHandle == handle)
        m_selectedPage = -1;
    if (m_hoveredPage == pageIndex && m_hoveredHandle == handle)
        m_hoveredPage = -1;
    if (m_pressedPage == pageIndex && m_pressedHandle == handle)
        m_pressedPage = -1;
    LayOut();
    update();
}

bool COrvEdt_NavAnnotListView::Matches(const QString& contents, const QString& text)
{
    // QString::contains finds an empty text in every string, so without the first test an empty
    // search would match each entry.
    return !text.isEmpty() && contents.contains(text, Qt::CaseInsensitive);
}

void COrvEdt_NavAnnotListView::Search(const QString& text)
{
    if (text.isEmpty())
        return;
    m_results.clear();
    // The list is about to show other entries; page -1 stands for no entry in each of the three
    // markers.
    m_selectedPage = m_hoveredPage = m_pressedPage = -1;
    for (const Group& group : m_groups)
        for (const Entry& entry : group.entries)
            if (Matches(entry.contents, text))
                m_results.append(entry);
    // Without a hit the view stays with, or goes back to, the page groups instead of showing an
    // empty result list.
    m_searching = !m_results.isEmpty();
    LayOut();
    update();
}

void COrvEdt_NavAnnotListView::ClearSearch()
{
    // The groups were kept with their fold state during the search, so nothing has to be read
    // again.
    m_results.clear();
    m_searching = false;
    m_selectedPage = m_hoveredPage = m_pressedPage = -1;
    LayOut();
    update();
}

int COrvEdt_NavAnnotListView::MeasureEntry(const Entry& entry, int width) const
{
    // Measured over the same column the text is painted in, so long texts are never cut.
    const QString text = entry.contents.isEmpty() ? QStringLiteral("Abcqy") : entry.contents;
    // 48 pixels above the text hold the icon and the author line, and 12 are left below it.
    // PaintEntry starts the text at the same 48, so both numbers must change together. An entry
    // without contents is measured with a sample word and keeps the height of one line.
    return 48 + WrapContents(text, ContentsWidth(width), nullptr, QPoint()) + 12;
}

// Measures and paints with the same layout, so the height LayOut reserves is the height the
// painted text needs. A null painter only measures; at is then unused.
int COrvEdt_NavAnnotListView::WrapContents(const QString& text, int width, QPainter* painter, QPoint at) const
{
    // Lines break between words; only a word longer than the whole line is broken inside.
    QTextLayout layout(text, m_contentsFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(m_contentsFont).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // At least 1, since a very narrow pane can leave a column of zero or negative width.
        line.setLineWidth(std::max(1, width));
        // QTextLine::height does not include the font's leading by default, so it is added above
        // each line.
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, at);
    // Rounded up so that the last line is not clipped: three lines of 18.4 without leading make
    // 55.2 and reserve 56.
    return int(std::ceil(height));
}

void COrvEdt_NavAnnotListView::LayOut()
{
    // Leaves 6 pixels free on each side; the rectangles below start at x 6.
    const int width = std::max(1, this->width() - 12);
    int y = 12;
    if (m_searching) {
        for (Entry& entry : m_results) {
            entry.rect = QRect(6, y, width, MeasureEntry(entry, width));
            // QRect::bottom() is the last row inside, so + 2 leaves one row free, where PaintEntry
            // draws its separator. An entry at y 12 with height 80 ends at 91, the line is at 92
            // and the next entry starts at 93.
            y = entry.rect.bottom() + 2;
        }
        return;
    }
    for (Group& group : m_groups) {
        group.header = QRect(6, y, width, kGroupHeader);
        y = group.header.bottom() + 1;
        for (Entry& entry : group.entries) {
            // Entries of a folded group get an empty rectangle, so no old position is left behind
            // from when the group was open.
            entry.rect = group.expanded ? QRect(6, y, width, MeasureEntry(entry, width)) : QRect();
            if (group.expanded)
                y = entry.rect.bottom() + 2;
        }
        y += 1;
    }
}

int COrvEdt_NavAnnotListView::ContentBottom() const
{
    int bottom = 0;
    if (m_searching) {
        for (const Entry& entry : m_results)
            bottom = std::max(bottom, entry.rect.bottom());
    } else {
        for (const Group& group : m_groups) {
            bottom = std::max(bottom, group.header.bottom());
            // An empty QRect has its bottom at -1, so entries of folded groups never raise the
            // maximum.
            for (const Entry& entry : group.entries)
                bottom = std::max(bottom, entry.rect.bottom());
        }
    }
    return bottom;
}

void COrvEdt_NavAnnotListView::Relayout()
{
    // The notice comes after an annotation's text or author changed (its note edited): the
    // entries take what their annotations say now, so the list and its search never show an
    // old text.
    for (Group& group : m_groups)
        for (Entry& entry : group.entries)
            Refresh(&entry);
    for (Entry& entry : m_results)
        Refresh(&entry);
    LayOut();
    update();
}

void COrvEdt_NavAnnotListView::Refresh(Entry* entry) const
{
    IPage* page = nullptr;
    // An annotation that is no longer found leaves the entry as it was; RemoveAnnot or RebuildAll
    // takes it out. Page, handle and rectangle are not touched, so the caller must run LayOut for
    // the new text height.
    if (IPD_Annot* annot = LiveAnnot(*entry, &page)) {
        const Entry now = MakeEntry(entry->page, annot);
        entry->subtype = now.subtype;
        entry->contents = now.contents;
        entry->info = now.info;
    }
}

void COrvEdt_NavAnnotListView::resizeEvent(QResizeEvent* event)
{
    CNavPane::resizeEvent(event);
    // The text wraps to the new width, so the heights and all positions below change with it.
    LayOut();
}

const COrvEdt_NavAnnotListView::Entry* COrvEdt_NavAnnotListView::EntryAt(const QPoint& point) const
{
    // Goes from widget to list coordinates: with m_offset at -100, a click at y 50 tests y 150.
    // The returned pointer leads into m_results or m_groups and is valid only until that list
    // changes.
    const QPoint p = point - QPoint(0, m_offset);
    if (m_searching) {
        for (const Entry& entry : m_results)
            if (entry.rect.contains(p))
                return &entry;
        return nullptr;
    }
    for (const Group& group : m_groups)
        for (const Entry& entry : group.entries)
            if (group.expanded && entry.rect.contains(p))
                return &entry;
    return nullptr;
}

QRect COrvEdt_NavAnnotListView::MenuButtonRect(const Entry& entry) const
{
    // Unlike entry.rect this is in widget coordinates, with the scroll offset already added, so it
    // can be compared directly with a mouse point.
    return QRect(entry.rect.right() - 24 - kMenuButton, entry.rect.top() + 12 + m_offset, kMenuButton, kMenuButton);
}

// Always sets *page, to null when the page is not there. It can be set even when the returned
// annotation is null, so callers test the annotation.
IPD_Annot* COrvEdt_NavAnnotListView::LiveAnnot(const Entry& entry, IPage** page) const
{
    IDocument* document = Document();
    *page = document ? document->GetPage(entry.page) : nullptr;
    IPD_AnnotList* list = *page ? (*page)->GetAnnotList() : nullptr;
    return list ? list->GetAnnotByHandle(entry.handle) : nullptr;
}

void COrvEdt_NavAnnotListView::SelectEntry(const Entry& entry, bool moveView)
{
    m_selectedPage = entry.page;
    m_selectedHandle = entry.handle;
    // The entry is marked in the list even if its annotation can no longer be found and nothing is
    // selected on the page.
    update();
    IDocument* document = Document();
    IPage* page = nullptr;
    IPD_Annot* annot = LiveAnnot(entry, &page);
    if (!document || !annot)
        return;
    document->ClearSelection();
    CAnnotDocItem item(annot, page);
    item.SetHandlerName(AnnotTypeToHandlerName(annot->GetSubtype()));
    document->AddSelection(&item);
    IPageView* view = page->GetView();
    if (!view)
        return;
    view->Invalidate();
    if (moveView) {
        const FloatRect rect = annot->GetRect();
        // The annotation's upper left corner is the target, in page space where top is the larger
        // y. Passing the current zoom keeps the magnification.
        view->GoToPosition(entry.page, PD_DEST_XYZ, rect.left, rect.top, view->GetZoom(), 0);
    }
}

// Deletes the annotation with its popup as one undo step. The entry must not be a reference into
// the lists, since Redo leads to its removal from them.
bool COrvEdt_NavAnnotListView::DeleteEntry(const Entry& entry)
{
    IDocument* document = Document();
    IPage* page = nullptr;
    IPD_Annot* annot = LiveAnnot(entry, &page);
    if (!document || !annot)
        return false;
    // All start at 1, so a permission that the document does not fill in counts as granted.
    // Deleting is refused only when the first and the third are both 0.
    int flags[7] = {1, 1, 1, 1, 1, 1, 1};
    document->GetPermissions(&flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &flags[5], &flags[6]);
    if (!flags[0] && !flags[2]) {
        QMessageBox::information(this, QStringLiteral("OrvendPDF"), NavText(34135));
        return false;
    }
    IPD_Page* enginePage = page->GetEnginePage();
    IPD_Annot* popup = annot->GetPopup();
    // The record gets handles instead of pointers, with 0 standing for a missing page or popup.
    auto* record = new CAnnotDeleteUndo(document, entry.page, enginePage ? enginePage->GetHandle() : 0, entry.handle,
                                        popup ? popup->GetHandle() : 0);
    IUndoManager* undo = document->GetUndoManager();
    undo->BeginGroup(QStringLiteral("Delete Annots"), 1);
    // The record's redo takes the annotation and its popup off the page and tells the page view,
    // whose notice takes the entry out of this list.
    record->Redo();
    undo->Add(record);
    undo->EndGroup();
    document->SetModified(1);
    return true;
}

void COrvEdt_NavAnnotListView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    if (!m_searching) {
        for (Group& group : m_groups) {
            if (group.header.translated(0, m_offset).contains(point) && event->button() == Qt::LeftButton) {
                // Headers act on the press itself, while entries wait for the release. During a
                // search no headers are shown, so they are not tested then.
                group.expanded = !group.expanded;
                LayOut();
                update();
                return;
            }
        }
    }
    const Entry* entry = EntryAt(point);
    // Remembers the entry by page and handle, not by pointer, because the lists can be rebuilt
    // before the button is released.
    m_pressedPage = entry ? entry->page : -1;
    m_pressedHandle = entry ? entry->handle : 0;
}

void COrvEdt_NavAnnotListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const Entry* found = EntryAt(point);
    // Press and release must meet the same entry, so dragging off an entry cancels the click.
    const bool wasPressed = found && SameEntry(found, m_pressedPage, m_pressedHandle);
    m_pressedPage = -1;
    if (!wasPressed || event->button() != Qt::LeftButton)
        return;
    // A copy is needed: the menu runs its own event loop, in which the lists can change, and
    // DeleteEntry removes the entry that found points to.
    const Entry entry = *found;
    if (MenuButtonRect(entry).contains(point)) {
        QMenu menu(this);
        menu.setTitle(LangText(62039));
        menu.addAction(LangText(32985))->setData(cmd::kCommentDelete);
        QAction* chosen = menu.exec(event->globalPosition().toPoint());
        if (chosen && chosen->data().toUInt() == cmd::kCommentDelete)
            DeleteEntry(entry);
        return;
    }
    // In the page list a click also scrolls the page view to the annotation; in search results it
    // only selects.
    SelectEntry(entry, !m_searching);
}

void COrvEdt_NavAnnotListView::mouseMoveEvent(QMouseEvent* event)
{
    const Entry* entry = EntryAt(event->position().toPoint());
    const int page = entry ? entry->page : -1, handle = entry ? entry->handle : 0;
    // Moves within the same entry do not repaint.
    if (page != m_hoveredPage || handle != m_hoveredHandle) {
        m_hoveredPage = page;
        m_hoveredHandle = handle;
        update();
    }
}

void COrvEdt_NavAnnotListView::leaveEvent(QEvent* event)
{
    m_hoveredPage = -1;
    update();
    CNavPane::leaveEvent(event);
}

void COrvEdt_NavAnnotListView::ScrollBy(int delta)
{
    // The offset runs from 0 at the top down to this negative limit, which leaves 12 pixels below
    // the last entry. With a height of 500 and content down to 880 it is -392; content that fits
    // gives 0. The std::min also keeps the limits in the order std::clamp requires.
    const int lowest = std::min(0, height() - ContentBottom() - 12);
    const int offset = std::clamp(m_offset + delta, lowest, 0);
    if (offset != m_offset) {
        m_offset = offset;
        update();
    }
}

void COrvEdt_NavAnnotListView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    ScrollBy(delta < 0 ? -height() : delta);
    // Accepted even at either end of the list, so the wheel does not go on to scroll a parent.
    event->accept();
}

void COrvEdt_NavAnnotListView::keyPressEvent(QKeyEvent* event)
{
    // Keys that the page view takes come first; only the others scroll this list.
    if (ForwardViewKey(event->key(), event->modifiers()))
        return;
    switch (event->key()) {
    case Qt::Key_Home: ScrollBy(-m_offset); break;
    // Asks for more than is left on purpose; ScrollBy stops at the lower limit.
    case Qt::Key_End: ScrollBy(-ContentBottom()); break;
    case Qt::Key_PageUp: ScrollBy(height()); break;
    case Qt::Key_PageDown: ScrollBy(-height()); break;
    case Qt::Key_Up: ScrollBy(10); break;
    case Qt::Key_Down: ScrollBy(-10); break;
    default: CNavPane::keyPressEvent(event); break;
    }
}

void COrvEdt_NavAnnotListView::PaintEntry(QPainter* painter, const Entry& entry, bool selected, bool hovered)
{
    const QRect r = entry.rect.translated(0, m_offset);
    // Hovering wins over the selection when an entry is both.
    painter->fillRect(r,
                      hovered        ? QColor(0xDC, 0xDC, 0xDC)
                          : selected ? QColor(0xC4, 0xC6, 0xC8)
                                     : QColor(0xF5, 0xF7, 0xFA));
    const QImage icon = KindIcon(entry.subtype);
    if (!icon.isNull())
        painter->drawImage(r.left() + 12, r.top() + 12, icon);
    painter->setPen(QColor(0x5C, 0x5C, 0x5C));
    painter->setFont(m_infoFont);
    painter->drawText(QRect(r.left() + 48, r.top() + 12, r.width() - 48, 24), Qt::AlignVCenter | Qt::TextSingleLine,
                      entry.info);
    painter->save();
    // Keeps the text inside its column and its entry. The restore below ends the clipping, which
    // would otherwise cut the menu button and the separator.
    painter->setClipRect(QRect(r.left() + 24, r.top() + 48, ContentsWidth(r.width()), r.height() - 48));
    WrapContents(entry.contents, ContentsWidth(r.width()), painter, QPoint(r.left() + 24, r.top() + 48));
    painter->restore();
    if (hovered || selected) {
        const QRect button = MenuButtonRect(entry);
        painter->fillRect(button, QColor(0xC6, 0xC7, 0xCA));
        painter->drawText(button, Qt::AlignCenter, QStringLiteral("⋯"));
    }
    painter->setPen(QColor(0xF0, 0xEC, 0xEB));
    painter->drawLine(r.left(), r.bottom() + 1, r.right(), r.bottom() + 1);
}

QImage COrvEdt_NavAnnotListView::KindIcon(int subtype) const
{
    const auto cached = m_kindIcons.constFind(subtype);
    // Empty images are cached as well, so a kind without a picture does not try to load one on
    // each paint.
    if (cached != m_kindIcons.constEnd())
        return *cached;
    const char* file = nullptr;
    switch (subtype) {
    case PD_ANNOT_TEXT: file = "MainToolPane\\Annot\\Note.pdf"; break;
    case PD_ANNOT_LINE: file = "MainToolPane\\Annot\\Line.pdf"; break;
    case PD_ANNOT_SQUARE: file = "MainToolPane\\Annot\\Ractangle.pdf"; break;
    case PD_ANNOT_CIRCLE: file = "MainToolPane\\Annot\\Oval.pdf"; break;
    case PD_ANNOT_POLYGON: file = "MainToolPane\\Annot\\Polygon.pdf"; break;
    case PD_ANNOT_POLYLINE: file = "MainToolPane\\Annot\\Polyline.pdf"; break;
    case PD_ANNOT_INK: file = "MainToolPane\\Annot\\Pencil.pdf"; break;
    case PD_ANNOT_HIGHLIGHT: file = "MainToolPane\\Annot\\Highlight.pdf"; break;
    case PD_ANNOT_UNDERLINE: file = "MainToolPane\\Annot\\Underline.pdf"; break;
    case PD_ANNOT_STRIKE_OUT: file = "MainToolPane\\Annot\\Strikeout.pdf"; break;
    default: break;
    }
    // A kind without a picture, or a picture that does not load, shows none.
    const QImage icon = file ? LoadPdfIcon(SkinPath(QString::fromLatin1(file)), 24, 24) : QImage();
    m_kindIcons.insert(subtype, icon);
    return icon;
}

void COrvEdt_NavAnnotListView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF5, 0xF7, 0xFA));
    // While pages are still being read, an empty list does not yet mean that there are no
    // comments, so the notice waits.
    if (m_groups.isEmpty() && !IsLoading()) {
        m_empty.Paint(&painter, rect());
        return;
    }
    const auto paintEntry = [&](const Entry& entry) {
        PaintEntry(&painter, entry, SameEntry(&entry, m_selectedPage, m_selectedHandle),
                   SameEntry(&entry, m_hoveredPage, m_hoveredHandle));
    };
    if (m_searching) {
        for (const Entry& entry : m_results)
            paintEntry(entry);
        return;
    }
    for (const Group& group : m_groups) {
        const QRect header = group.header.translated(0, m_offset);
        painter.setFont(m_headerFont);
        painter.setPen(QColor(0x56, 0x56, 0x56));
        // Pages count from 0 inside and from 1 on screen.
        painter.drawText(header.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine,
                         NavText(34335) + QStringLiteral(" %1").arg(group.page + 1));
        painter.drawText(QRect(header.right() - 48, header.top() + 18, 24, 24), Qt::AlignCenter,
                         group.expanded ? QStringLiteral("▾") : QStringLiteral("▸"));
        // Entries of a folded group must be skipped: their rectangles are empty, and PaintEntry
        // would draw icons and author lines on top of each other near the list's start.
        if (group.expanded)
            for (const Entry& entry : group.entries)
                paintEntry(entry);
    }
}
