/*
 * Shows a document's pages as a scrolling strip of thumbnails, either beside a page view or as a
 * page organiser. The strip has a viewer of its own, made once it is visible, which timers drive
 * while the page view is not rendering. After a change of layout, AfterViewerChange brings the
 * visible pages, the scroll bar and the picture back in step. A mouse press sets a drag state that
 * the moves and the release act on, to choose pages or move them in the document. Focus, choice
 * and visible set hold page numbers counted from 0, so notices of changed pages must renew them.
 */
#include "navigation/NavPageThumbnView.h"

#include "navigation/ThumbnailCanvas.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "contracts/IHost.h"
#include "contracts/CommandIds.h"
#include "contracts/ICommandHandler.h"
#include "contracts/IDocument.h"
#include "document/model/IDocumentFrameHost.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewReadAhead.h"
#include "document/view/PageViewCommands.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/PDSDK_Thumbnails.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavText.h"
#include "navigation/ThumbnailViewerHost.h"
#include "services/LangService.h"

namespace {
constexpr int kLineStep = 10;
// How often the strip looks whether the page view has finished drawing.
constexpr int kBusyRetryMs = 10;
}  // namespace

COrvEdt_NavPageThumbnView::COrvEdt_NavPageThumbnView(const CNavContext& context, bool organizer, QWidget* parent)
    : CNavPane(context, parent),
      m_organizer(organizer),
      m_scrollBar(new QScrollBar(Qt::Vertical, this)),
      m_zoomStep(organizer ? PD_THUMBNAIL_ORGANISER_STEP : PD_THUMBNAIL_PANEL_STEP)
{
    // Qt does not clear an opaque widget before painting, so each path through paintEvent has to
    // cover the client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_prompts = DefaultPageCommandPrompts(this);
    m_renderTimer.setInterval(0);
    connect(&m_renderTimer, &QTimer::timeout, this, [this] {
        // The strip renders only while the page view's own rendering is idle; meanwhile it looks
        // again now and then instead of at every turn of the event loop.
        if (PageViewBusy()) {
            m_renderTimer.setInterval(kBusyRetryMs);
            return;
        }
        // Restores the full pace after a busy spell; otherwise the strip would go on drawing at
        // one step every 10 ms.
        m_renderTimer.setInterval(0);
        if (m_viewer)
            m_viewer->OnTimerStep();
    });
    // Each start begins the wait anew, so the deferred rendering is finished 500 ms after the last
    // call of StartRenderTimers, not after the first.
    m_deferredTimer.setSingleShot(true);
    m_deferredTimer.setInterval(500);
    connect(&m_deferredTimer, &QTimer::timeout, this, [this] {
        if (m_viewer)
            m_viewer->FinishDeferredRender();
        m_idleTimer.start();
    });
    // As the page view does: once the strip and its read-ahead are drawn and it has been still a
    // while, what only drawing more thumbnails needs goes.
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(COrvEdt_PDFView::kIdleReleaseMs);
    // Tries again for as long as rendering is under way or the viewer reports that it released
    // nothing. A hidden strip lets the timer lapse until something starts it again.
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        if (m_viewer && isVisible() && (m_renderTimerRunning || !m_viewer->ReleaseIdleMemory()))
            m_idleTimer.start();
    });
    // SyncScrollBar moves the bar to match the viewer, and that raises this signal too. The flag
    // keeps such a move from being sent back to the viewer as a scroll by the user.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_syncing || !m_viewer)
            return;
        m_viewer->SetScrollY(value);
        update();
    });
    if (m_context.host) {
        m_context.host->AddDocObserver(this);
        m_context.host->AddPageViewListener(this);
    }
    FollowPageView();
}

void COrvEdt_NavPageThumbnView::FollowPageView()
{
    if (!m_context.pageView)
        return;
    // The strip's viewer draws the pages apart from the page view's: it hears of the edits the
    // page view is told of, and draws the changed part of a page again, or the changed pages.
    connect(m_context.pageView, &COrvEdt_PDFView::PageAnnotsChanged, this, [this](int page, const FloatRect& area) {
        if (m_viewer)
            m_viewer->InvalidatePageRect(page, area);
    });
    connect(m_context.pageView, &COrvEdt_PDFView::PageContentChanged, this, [this] {
        if (m_viewer)
            AfterViewerChange();
    });
}

COrvEdt_NavPageThumbnView::~COrvEdt_NavPageThumbnView()
{
    if (m_context.host) {
        m_context.host->RemoveDocObserver(this);
        m_context.host->RemovePageViewListener(this);
    }
    m_renderTimer.stop();
    m_deferredTimer.stop();
    m_idleTimer.stop();
    // The viewer was handed a plain pointer to the host, so it has to go first. The timers are
    // stopped by now and the observers removed, so neither can call into a strip without its
    // viewer.
    m_viewer.reset();
    m_host.reset();
}

IDocument* COrvEdt_NavPageThumbnView::Document() const
{
    return m_context.document;
}

// Null is turned away first: in a pane without a document, a null argument would otherwise count
// as a match.
bool COrvEdt_NavPageThumbnView::IsMine(IDocument* document) const
{
    return document && document == Document();
}

CNavPaneTitleBar* COrvEdt_NavPageThumbnView::CreateHeader(QWidget* parent)
{
    auto* header = new CNavPaneTitleBar(parent);
    auto* options = new QMenu(header);
    QMenu* insert = options->addMenu(LangText(34183));
    insert->addAction(LangText(32782))->setData(cmd::kThumbInsertBlank);
    insert->addAction(LangText(32783))->setData(cmd::kThumbInsertFromFile);
    options->addAction(LangText(32785))->setData(cmd::kThumbReplace);
    options->addAction(LangText(32786))->setData(cmd::kThumbExtract);
    options->addSeparator();
    options->addAction(LangText(32985))->setData(cmd::kThumbDelete);
    options->addAction(LangText(32788))->setData(cmd::kThumbRotate);
    options->addSeparator();
    options->addAction(LangText(32789))->setData(cmd::kThumbZoomIn);
    options->addAction(LangText(32790))->setData(cmd::kThumbZoomOut);
    header->AddButton(cmd::kNavPaneOptions, "Navagation\\Options.pdf", NavText(34324), options);
    header->AddButton(cmd::kThumbZoomIn, "Navagation\\Thumb\\Zoomin.pdf", NavText(34325));
    header->AddButton(cmd::kThumbZoomOut, "Navagation\\Thumb\\Zoomout.pdf", NavText(34326));
    header->AddButton(cmd::kThumbRotateLeft, "Navagation\\Thumb\\RotateLeft.pdf", NavText(34328));
    header->AddButton(cmd::kThumbRotateRight, "Navagation\\Thumb\\RotateRight.pdf", NavText(34329));
    header->AddButton(cmd::kThumbDelete, "Navagation\\Del.pdf", NavText(34327));
    // The document is looked up when a command arrives, not when the header is made. The menu
    // entries and the buttons both end in ExecuteCommand.
    connect(header, &CNavPaneTitleBar::commandTriggered, this, [this](unsigned id) { ExecuteCommand(Document(), id); });
    return header;
}

void COrvEdt_NavPageThumbnView::showEvent(QShowEvent* event)
{
    CNavPane::showEvent(event);
    // Spontaneous events come from the window system, for example when the window is minimised or
    // restored. They are passed over here and in hideEvent, so minimising does not cost the drawn
    // thumbnails.
    if (m_viewer && !event->spontaneous())
        m_viewer->SetHidden(0);
}

void COrvEdt_NavPageThumbnView::hideEvent(QHideEvent* event)
{
    CNavPane::hideEvent(event);
    // As the page view's: the strip of a tab behind another lets its drawn pages go.
    if (m_viewer && !event->spontaneous())
        m_viewer->SetHidden(1);
}

// Makes the viewer and gives it host, size, options, zoom and starting page, in that order. Once a
// viewer exists a further call returns at once, so it may be called each time the strip is shown.
void COrvEdt_NavPageThumbnView::OnInitialUpdate()
{
    IDocument* document = Document();
    // A strip out of sight (the panel collapsed, another pane chosen, page mode not entered) reads
    // and draws nothing: its viewer is made when the strip is first shown (OnShown).
    if (m_viewer || !document || !document->GetEngineDocument() || !isVisible())
        return;
    m_host = std::make_unique<CThumbnailViewerHost>(this);
    m_viewer.reset(PDSDK_NewViewer());
    if (!m_viewer)
        return;
    m_viewer->SetHost(m_host.get(), 1);
    const QRect client = ClientRect();
    // At least one pixel each way, as the pane may not have been laid out yet and would then
    // report an empty area.
    m_viewer->SetClientSize(std::max(1, client.width()), std::max(1, client.height()));
    PD_ViewerOptions options;
    options.layoutMode = PD_LAYOUT_CONTINUOUS;
    options.layoutFlag = 1;
    options.zoom = 1.0f;
    options.pageGap = 0;
    options.margin = 0;
    const int dpi = screen() ? int(screen()->logicalDotsPerInch()) : 96;
    m_viewer->SetDeviceOptions(dpi, dpi, &options);
    const int current = m_context.pageView ? std::max(0, m_context.pageView->GetCurrentPageIndex()) : 0;
    // The strip starts on the page view's current page, or on the first page when there is no page
    // view, but not past the document's end.
    m_focused = std::min(current, document->GetPageCount() - 1);
    m_selection = {m_focused};
    SendChosenPagesText();
    // The zoom comes before GoToPage because it settles how tall the cells are, and with that
    // where the page lies in the strip.
    ApplyZoomStep();
    m_viewer->GoToPage(m_focused, 0);
    AfterViewerChange();
}

// The area left of the scroll bar. The bar's width is set aside even when there is nothing to
// scroll: a pane 200 wide with a bar of 16 leaves 184. The viewer's size, painting and the visible
// set are based on this rectangle.
QRect COrvEdt_NavPageThumbnView::ClientRect() const
{
    return QRect(0, 0, std::max(0, width() - m_scrollBar->sizeHint().width()), height());
}

// Added to a window point this gives a document point, subtracted it leads back. The rubber band
// and the press point are kept in document pixels; hit tests and cells work in window pixels.
QPoint COrvEdt_NavPageThumbnView::ScrollOffset() const
{
    return m_viewer ? QPoint(m_viewer->GetScrollX(), m_viewer->GetScrollY()) : QPoint();
}

// The page's picture in window pixels, or a null rectangle, which contains no point, when the
// viewer has no answer. The viewer's right and bottom lie one past the last pixel while QRect's
// corners are inclusive, hence the 1 taken off: left 10 and right 110 give a width of 100.
QRect COrvEdt_NavPageThumbnView::PageRectOf(int page) const
{
    PixelRect r;
    if (!m_viewer || m_viewer->GetPageRect(&r, page, 0) != PD_OK)
        return QRect();
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The cell is the page plus the space around it that holds the page number and the selection band.
// It is converted in the same way as PageRectOf.
QRect COrvEdt_NavPageThumbnView::CellRectOf(int page) const
{
    PixelRect r;
    if (!m_viewer || m_viewer->GetPageBounds(&r, page) != PD_OK)
        return QRect();
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Tests the page pictures, not their cells: a press on the number or in the gap between pages
// yields -1 and counts as a press on empty ground.
int COrvEdt_NavPageThumbnView::HitTestPage(const QPoint& point) const
{
    for (int page : m_visible)
        if (PageRectOf(page).contains(point))
            return page;
    return -1;
}

// Keeps the order given and drops repeats, so 3, 1, 3 becomes 3, 1. The numbers are not checked
// against the page count here; ChosenPages passes that count along when the choice is used.
void COrvEdt_NavPageThumbnView::SetSelection(const QList<int>& pages)
{
    m_selection.clear();
    for (int page : pages)
        if (!m_selection.contains(page))
            m_selection.append(page);
    SendChosenPagesText();
    update();
}

IDocumentFrameHost* COrvEdt_NavPageThumbnView::FrameHost() const
{
    return m_context.pageView ? m_context.pageView->Commands().FrameHost() : nullptr;
}

void COrvEdt_NavPageThumbnView::SendChosenPagesText()
{
    // Both uses show their choice in the main window's page-range box, when there is one.
    IDocumentFrameHost* frame = FrameHost();
    // An empty text is not sent, so the box then keeps what it showed before.
    const QString text = BuildSelectedPagesText();
    if (frame && !text.isEmpty())
        frame->SetPageRangeText(text);
}

QString COrvEdt_NavPageThumbnView::BuildSelectedPagesText() const
{
    return PageRuns::BuildSelectedPagesText(m_selection, m_focused);
}

QList<int> COrvEdt_NavPageThumbnView::ChosenPages() const
{
    IDocument* document = Document();
    // The organiser works on the pages of the main window's page-range box, as typed there.
    IDocumentFrameHost* frame = m_organizer ? FrameHost() : nullptr;
    // An organiser without a frame falls back on its own choice. Either way the pages pass through
    // the text form and are normalised against the page count, which is 0 without a document.
    const QString text = frame ? frame->GetPageRangeText() : BuildSelectedPagesText();
    return PageRuns::NormalisedPages(PageRuns::ParsePageRuns(text), document ? document->GetPageCount() : 0);
}

// Holds the focus within the document: asked for page 9 when 8 pages are left, it takes 7. With no
// pages the focus is -1, which the painter and the mouse code take as none.
void COrvEdt_NavPageThumbnView::SetFocusedPage(int page)
{
    IDocument* document = Document();
    const int count = document ? document->GetPageCount() : 0;
    m_focused = count > 0 ? std::clamp(page, 0, count - 1) : -1;
}

// The organiser never scrolls the page view; only the side pane does.
void COrvEdt_NavPageThumbnView::ShowPageInView(int page)
{
    if (m_context.pageView && !m_organizer)
        m_context.pageView->GoToPage(page, 1);
}

bool COrvEdt_NavPageThumbnView::PageViewBusy() const
{
    return m_context.pageView && m_context.pageView->ReadAhead().IsRenderBusy();
}

// Starting a running timer begins its wait again, so each call also puts off the deferred
// rendering and the release of memory. The flag tells the idle timer that drawing is still going
// on.
void COrvEdt_NavPageThumbnView::StartRenderTimers()
{
    m_renderTimerRunning = true;
    m_renderTimer.start();
    m_deferredTimer.start();
    m_idleTimer.start();
}

// Stops the steps alone: the deferred and idle timers run on, so the final rendering and the
// release of memory still take place.
void COrvEdt_NavPageThumbnView::StopRenderTimer()
{
    m_renderTimerRunning = false;
    m_renderTimer.stop();
}

void COrvEdt_NavPageThumbnView::OnPageVisibilityChanged(int page, bool visible)
{
    if (visible)
        m_visible.insert(page);
    else
        m_visible.erase(page);
}

void COrvEdt_NavPageThumbnView::SyncScrollBar()
{
    if (!m_viewer)
        return;
    int docWidth = 0, docHeight = 0;
    m_viewer->GetDocumentSize(&docWidth, &docHeight);
    m_syncing = true;
    const int client = ClientRect().height();
    // A document 5000 pixels high in a window of 800 scrolls from 0 to 4200; one that fits gets
    // the range 0 to 0.
    m_scrollBar->setRange(0, std::max(0, docHeight - client));
    m_scrollBar->setPageStep(std::max(1, client));
    m_scrollBar->setSingleStep(kLineStep);
    m_scrollBar->setValue(m_viewer->GetScrollY());
    m_syncing = false;
}

// The layout is updated first, since the visible set and the scroll bar both read their geometry
// from it. Code that changes zoom, pages or scroll position ends with this call, unless it needs
// only the scroll bar set.
void COrvEdt_NavPageThumbnView::AfterViewerChange()
{
    if (m_viewer)
        m_viewer->UpdateLayout();
    RebuildVisiblePages();
    SyncScrollBar();
    update();
}

void COrvEdt_NavPageThumbnView::RebuildVisiblePages()
{
    // The viewer announces only pages coming into view and going out of it: a page that was in
    // view before pages were deleted or moved and still is, under the same number, is never
    // announced again. The pages the layout has in view are added, pages past the end dropped;
    // the notices go on adding and removing the others.
    IDocument* document = Document();
    const int count = (m_viewer && document) ? document->GetPageCount() : 0;
    // With 5 pages left, a set of 3, 4, 5, 6 is cut to 3, 4. A count of 0 empties it.
    m_visible.erase(m_visible.lower_bound(count), m_visible.end());
    const QRect client = ClientRect();
    for (int page = 0; page < count; ++page) {
        const QRect cell = CellRectOf(page);
        // The cells follow the pages' order down the strip: once one starts below the window, so
        // do all after it. Asking on would read the size of every page of a long book here, on
        // the UI thread, and keep every page's dictionary in memory.
        if (cell.isValid() && cell.top() > client.bottom())
            break;
        if (cell.intersects(client))
            m_visible.insert(page);
    }
}

// Sets the viewer's zoom and nothing else, so callers follow it with AfterViewerChange.
void COrvEdt_NavPageThumbnView::ApplyZoomStep()
{
    if (m_viewer)
        m_viewer->SetZoom(PD_ZOOM_CUSTOM, PDSDK_ThumbnailZoom(m_zoomStep), -1, -1, 1);
}

void COrvEdt_NavPageThumbnView::ZoomIn()
{
    // The step is an index into the fixed range of thumbnail sizes: it stops at the last one here
    // and at 0 in ZoomOut, so further commands at either end leave the size as it is.
    m_zoomStep = std::min(m_zoomStep + 1, PD_THUMBNAIL_ZOOM_STEPS - 1);
    ApplyZoomStep();
    AfterViewerChange();
}

void COrvEdt_NavPageThumbnView::ZoomOut()
{
    m_zoomStep = std::max(m_zoomStep - 1, 0);
    ApplyZoomStep();
    AfterViewerChange();
}

void COrvEdt_NavPageThumbnView::resizeEvent(QResizeEvent* event)
{
    CNavPane::resizeEvent(event);
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    const QRect client = ClientRect();
    // A pane squeezed down to nothing keeps the viewer's last size instead of passing on an empty
    // one.
    if (m_viewer && client.width() > 0 && client.height() > 0) {
        m_viewer->SetClientSize(client.width(), client.height());
        SyncScrollBar();
    }
}

void COrvEdt_NavPageThumbnView::PaintSelection(QPainter* painter, int page, const QColor& fill, const QColor& frame)
{
    const QRect cell = CellRectOf(page);
    const QRect p = PageRectOf(page);
    if (cell.isEmpty() || p.isEmpty())
        return;
    // The band between the page and its cell, translucent, and a frame round the cell.
    QRegion band(cell);
    // One pixel more is left out at the right and bottom, so the tint stays clear of the page's
    // edge there.
    band -= QRegion(p.adjusted(0, 0, 1, 1));
    // Clip and opacity are confined to the tint; the frame below is drawn opaque and unclipped.
    // The frame's rectangle is also filled with the painter's current brush, so selections must be
    // painted before paintEvent sets the rubber band's brush.
    painter->save();
    painter->setClipRegion(band);
    painter->setOpacity(79.0 / 255.0);
    painter->fillRect(cell, fill);
    painter->restore();
    painter->setPen(frame);
    painter->drawRect(cell);
}

// Centres the number's visible ink, not its line box, in the room under the page. In a cell 120
// wide starting at 0, ink 7 wide begins at 56; with the page ending at 149 and the cell at 169,
// the room starts at 151, is 18 high, and ink 9 high begins at 155.
QRect COrvEdt_NavPageThumbnView::PageNumberInk(const QRect& cell, const QRect& page, const QFontMetrics& metrics,
                                               const QString& number)
{
    const QRect tight = metrics.tightBoundingRect(number);
    const QRect room(cell.left(), page.bottom() + 2, cell.width(), cell.bottom() - page.bottom() - 2);
    return QRect(room.left() + (room.width() - tight.width()) / 2, room.top() + (room.height() - tight.height()) / 2,
                 tight.width(), tight.height());
}

void COrvEdt_NavPageThumbnView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect client = ClientRect();
    if (!m_viewer) {
        painter.fillRect(client, QColor::fromRgb(CThumbnailCanvas::kGroundColour));
        return;
    }
    // While the page view draws what it shows, the strip paints what it has without taking in
    // new thumbnails (which would hand its own pieces to its workers). The viewer paints straight
    // into the window: no copy of the strip is kept.
    CThumbnailCanvas canvas(this, &painter, client);
    if (m_viewer->PaintView(&canvas, PageViewBusy() ? 0 : 1) != PD_OK)
        canvas.FillGround();
    painter.setPen(Qt::black);
    for (int page : m_visible) {
        const QRect cell = CellRectOf(page);
        const QRect p = PageRectOf(page);
        const QString number = QString::number(page + 1);
        const QRect ink = PageNumberInk(cell, p, painter.fontMetrics(), number);
        // drawText takes the start of the baseline, while the tight rectangle is given relative to
        // that point. Subtracting its corner puts the ink exactly at the place worked out: with a
        // top of -9, the baseline lies 9 below it.
        painter.drawText(ink.topLeft() - painter.fontMetrics().tightBoundingRect(number).topLeft(), number);
    }
    for (int page : m_selection)
        if (m_visible.count(page))
            PaintSelection(&painter, page, QColor(0x00, 0xFF, 0xFF), QColor(0x00, 0x00, 0xFF));
    // The focused page gets its own tint only when it is not among the chosen ones, so the two
    // tints never lie over each other.
    if (m_focused >= 0 && !m_selection.contains(m_focused) && m_visible.count(m_focused))
        PaintSelection(&painter, m_focused, QColor(0x00, 0x64, 0xFA), QColor(0x00, 0x00, 0xFF));
    // In a vertical strip this makes the mark of 4 pixels 12 high, so it reaches into the cells on
    // both sides of the drop place.
    if (m_dragState == 1 && !m_dropIndicator.isEmpty())
        painter.fillRect(m_dropIndicator.adjusted(0, -4, 0, 4), QColor(0x00, 0x32, 0x7D));
    // The band is kept in document pixels, so it is moved back by the scroll position before it is
    // drawn.
    if (m_dragState == 0 && !m_band.isEmpty()) {
        painter.setPen(QPen(QColor(0, 0, 255, 0x5A), 2));
        painter.setBrush(QColor(255, 255, 0, 0x78));
        painter.drawRect(m_band.translated(-ScrollOffset()));
    }
}

void COrvEdt_NavPageThumbnView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (!m_viewer || event->button() != Qt::LeftButton) {
        CNavPane::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int page = HitTestPage(point);
    // Read before SetFocusedPage overwrites it, as Shift needs the old focus as its other end:
    // with the focus on 2, a press on 5 adds 2, 3, 4 and 5 to whatever is chosen.
    const int previous = m_focused;
    m_pressed = true;
    m_pressPage = page;
    if (page >= 0) {
        SetFocusedPage(page);
        if (shift && previous >= 0 && previous != page) {
            // Shift adds the pages between the previous focus and this one.
            for (int i = std::min(previous, page); i <= std::max(previous, page); ++i)
                if (!m_selection.contains(i))
                    m_selection.append(i);
        } else if (ctrl) {
            // Ctrl adds without toggling: a page already chosen stays chosen.
            if (!m_selection.contains(page))
                m_selection.append(page);
        } else if (!m_selection.contains(page)) {
            // A press on an unchosen page chooses it alone; a press on a chosen page keeps the
            // choice, so that the chosen pages can be dragged together.
            m_selection = {page};
        }
    } else {
        if (!ctrl)
            m_selection.clear();
    }
    // The drag state is -1 for a press on a page that has not moved yet, 0 for a rubber band begun
    // on empty ground, and 1 once pages are being dragged. It goes from -1 to 1 in mouseMoveEvent
    // and back to -1 on release.
    m_dragState = page >= 0 ? -1 : 0;
    // Stored in document pixels, so the band's first corner stays on the same spot of the strip
    // when the wheel scrolls during the drag.
    m_pressPoint = point + ScrollOffset();
    m_band = QRect();
    SendChosenPagesText();
    update();
}

void COrvEdt_NavPageThumbnView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !m_viewer || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // The distance is measured in document pixels, and more than 5 on either axis starts a drag: a
    // hand trembling by 5 pixels still makes a click, and 6 does not.
    const QPoint q = point + ScrollOffset();
    if (m_dragState == -1 && m_pressPage >= 0 &&
        (std::abs(q.x() - m_pressPoint.x()) > 5 || std::abs(q.y() - m_pressPoint.y()) > 5))
        m_dragState = 1;
    if (m_dragState == 1) {
        // Called for the drop mark it sets; the index itself is worked out anew on release.
        ComputeDropIndex(point);
        update();
    } else if (m_dragState == 0) {
        m_band = QRect(m_pressPoint, q).normalized();
        update();
    }
}

// Yields the page after which a drop would land, -1 for a place before the first page and -2 for
// no place, and sets the drop mark to match. In a vertical strip the lower half of page 3 gives 3
// and its upper half gives 2, with the mark at the foot of page 2's cell. Whole cells count here,
// not just the page pictures.
int COrvEdt_NavPageThumbnView::ComputeDropIndex(const QPoint& point)
{
    m_dropIndicator = QRect();
    if (!m_viewer || m_viewer->GetFlowDirection() == PD_FLOW_NONE)
        return -2;
    const bool vertical = m_viewer->GetFlowDirection() == PD_FLOW_VERTICAL;
    for (int page : m_visible) {
        const QRect cell = CellRectOf(page);
        if (!cell.contains(point))
            continue;
        const bool after = vertical ? point.y() > cell.center().y() : point.x() > cell.center().x();
        const QRect anchor = after ? cell : CellRectOf(page - 1);
        const int index = after ? page : page - 1;
        if (index < 0) {
            m_dropIndicator = vertical ? QRect(cell.left(), cell.top() - 4, cell.width(), 4)
                                       : QRect(cell.left() - 4, cell.top(), 4, cell.height());
        } else if (!anchor.isEmpty()) {
            // The mark covers the last four rows or columns of the cell, as bottom and right are
            // inclusive: a bottom of 99 gives rows 96 to 99.
            m_dropIndicator = vertical ? QRect(anchor.left(), anchor.bottom() - 3, anchor.width(), 4)
                                       : QRect(anchor.right() - 3, anchor.top(), 4, anchor.height());
        }
        return index;
    }
    return -2;
}

// Replaces the choice by the pages in view that the band touches. A click on empty ground without
// a move leaves the band null, which touches nothing, so the choice ends up empty.
void COrvEdt_NavPageThumbnView::SelectInRubberBand()
{
    const QRect band = m_band.translated(-ScrollOffset());
    m_selection.clear();
    for (int page : m_visible)
        if (PageRectOf(page).intersects(band))
            m_selection.append(page);
}

void COrvEdt_NavPageThumbnView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || !m_viewer || event->button() != Qt::LeftButton) {
        CNavPane::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    const QPoint point = event->position().toPoint();
    const int releasedOn = HitTestPage(point);
    if (m_dragState == 0) {
        SelectInRubberBand();
    } else if (m_dragState == 1 && releasedOn != m_pressPage) {
        const int target = ComputeDropIndex(point);
        IDocument* document = Document();
        // Pages dropped on one of the chosen pages stay where they are, and the choice is kept.
        const bool ontoChosen = releasedOn >= 0 && m_selection.contains(releasedOn);
        if (target >= -1 && document && !ontoChosen) {
            QList<int> moved = m_selection.isEmpty() ? QList<int>{m_pressPage} : m_selection;
            // The choice is held in the order of clicking; sorting makes the pages arrive in
            // document order.
            std::sort(moved.begin(), moved.end());
            if (document->MovePages(target + 1, moved)) {
                document->SetModified(1);
                // The moved pages stand before the page that followed the drop place.
                int before = 0;
                // Pages taken from before the drop place shift it forward. Moving 1 and 4 to
                // follow page 5 asks for position 6; both stood before it, so the first of them
                // ends at 6 - 2 = 4 and gets the focus.
                for (int page : moved)
                    before += page <= target ? 1 : 0;
                SetFocusedPage(target + 1 - before);
            }
            // Cleared even when the document refused the move; after a successful one the old
            // numbers would name other pages.
            m_selection.clear();
        }
    } else if (m_pressPage >= 0 && releasedOn == m_pressPage) {
        // A click: the page view shows the page; without Ctrl the choice is the page alone.
        SetFocusedPage(m_pressPage);
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            m_selection = {m_pressPage};
        ShowPageInView(m_pressPage);
    }
    m_dragState = -1;
    m_band = QRect();
    m_dropIndicator = QRect();
    m_pressPage = -1;
    SendChosenPagesText();
    update();
}

void COrvEdt_NavPageThumbnView::contextMenuEvent(QContextMenuEvent* event)
{
    const int page = HitTestPage(event->pos());
    if (page < 0)
        return;
    // Focus and choice are settled before the menu opens, so the command picked from it works on
    // the page under the pointer, or on the whole choice when that page belongs to it.
    SetFocusedPage(page);
    if (!m_selection.contains(page))
        m_selection = {page};
    ShowPageInView(page);
    SendChosenPagesText();
    update();
    IDocument* document = Document();
    QMenu menu(this);
    QMenu* insert = menu.addMenu(LangText(34183));
    insert->addAction(LangText(32782))->setData(cmd::kThumbInsertBlank);
    insert->addAction(LangText(32783))->setData(cmd::kThumbInsertFromFile);
    menu.addAction(LangText(32785))->setData(cmd::kThumbReplace);
    menu.addAction(LangText(32786))->setData(cmd::kThumbExtract);
    menu.addSeparator();
    QAction* remove = menu.addAction(LangText(32985));
    remove->setData(cmd::kThumbDelete);
    // Deleting is offered from two pages up, since a document's only page cannot be taken away.
    remove->setEnabled(document && document->GetPageCount() >= 2);
    menu.addAction(LangText(32788))->setData(cmd::kThumbRotate);
    menu.addSeparator();
    menu.addAction(LangText(32789))->setData(cmd::kThumbZoomIn);
    menu.addAction(LangText(32790))->setData(cmd::kThumbZoomOut);
    AddDesignMenus(menu);
    QAction* chosen = menu.exec(event->globalPos());
    // The strip's own commands come first; an id that ExecuteCommand does not take is passed to
    // the contributed handlers.
    if (chosen && chosen->data().isValid() && !ExecuteCommand(document, chosen->data().toUInt()))
        ExecuteContributedCommand(document, chosen->data().toUInt());
}

void COrvEdt_NavPageThumbnView::AddDesignMenus(QMenu& menu)
{
    // The page-design commands of the tool pane, for the document whose pages these are; a
    // module contributes them, so each item is there only while one answers for it.
    struct DesignMenu {
        unsigned title, add;
    };
    constexpr DesignMenu kMenus[] = {{12790, cmd::kWatermarkAdd}, {12811, cmd::kBackgroundAdd},
                                     {12789, cmd::kHeaderFooterAdd}, {12813, cmd::kBatesAdd}};
    // The host is reached through the page view, so a strip without one gets no design menus.
    IHostCommands* host = m_context.pageView ? m_context.pageView->Host() : nullptr;
    if (!host)
        return;
    menu.addSeparator();
    for (const DesignMenu& entry : kMenus) {
        // The titles are names ("Header & Footer"): their "&" is shown, not taken as a mnemonic.
        QMenu* sub = menu.addMenu(LangText(entry.title).replace(u'&', QStringLiteral("&&")));
        // Command ids and titles run in step from their first value: the second entry of the
        // watermark menu is kWatermarkAdd + 1 with the title 34634. Ids put in between would break
        // this pairing.
        for (unsigned step = 0; step < 3; ++step) {
            const unsigned command = entry.add + step;
            bool enabled = false, checked = false;
            // The search ends at the first handler that enables the command. An entry nobody
            // enables is still added, but greyed.
            for (int i = 0; i < host->GetCommandHandlerCount() && !enabled; ++i)
                if (ICommandHandler* handler = host->GetCommandHandler(i))
                    handler->UpdateCommandState(Document(), command, &enabled, &checked);
            QAction* action = sub->addAction(LangText(34633 + step));
            action->setData(command);
            action->setEnabled(enabled);
        }
    }
}

// Offers the command to the handlers in their order until one reports that it carried it out;
// without a host nothing happens.
void COrvEdt_NavPageThumbnView::ExecuteContributedCommand(IDocument* document, unsigned commandId)
{
    IHostCommands* host = m_context.pageView ? m_context.pageView->Host() : nullptr;
    for (int i = 0; host && i < host->GetCommandHandlerCount(); ++i)
        if (ICommandHandler* handler = host->GetCommandHandler(i); handler && handler->ExecuteCommand(document, commandId))
            return;
}

void COrvEdt_NavPageThumbnView::wheelEvent(QWheelEvent* event)
{
    if (!m_viewer)
        return;
    // Turning the wheel away from the user gives a positive delta and must scroll up, hence the
    // minus: a usual notch of 120 moves the strip up by 120 pixels.
    m_viewer->ScrollBy(0, -event->angleDelta().y(), 0);
    if (m_pressed && m_dragState == 0) {
        // Scrolling brings no mouse move, so the band's moving corner is brought up to date here
        // with the new scroll position.
        m_band = QRect(m_pressPoint, event->position().toPoint() + ScrollOffset()).normalized();
    }
    SyncScrollBar();
    repaint();
    event->accept();
}

void COrvEdt_NavPageThumbnView::keyPressEvent(QKeyEvent* event)
{
    // ForwardViewKey is asked first, and a key it takes goes no further. Before the viewer exists
    // the remaining keys are swallowed, because the cases below all rely on it.
    if (ForwardViewKey(event->key(), event->modifiers()) || !m_viewer) {
        event->accept();
        return;
    }
    const int client = ClientRect().height();
    switch (event->key()) {
    case Qt::Key_PageUp: m_viewer->ScrollBy(0, -client, 0); break;
    case Qt::Key_PageDown: m_viewer->ScrollBy(0, client, 0); break;
    case Qt::Key_Up: m_viewer->ScrollBy(0, -kLineStep, 0); break;
    case Qt::Key_Down: m_viewer->ScrollBy(0, kLineStep, 0); break;
    case Qt::Key_Home: m_viewer->SetScrollY(0); break;
    case Qt::Key_End: {
        // The last cell's bottom in document pixels: its place in view plus the scroll position,
        // so End reaches the last page however far the strip is scrolled already.
        IDocument* document = Document();
        const int last = document ? document->GetPageCount() - 1 : -1;
        PixelRect cell;
        // With the last cell ending at 700 in view, a scroll position of 3000 and a window 600
        // high, this scrolls to 3100, where the cell's end meets the window's.
        if (last >= 0 && m_viewer->GetPageBounds(&cell, last) == PD_OK)
            m_viewer->SetScrollY(cell.bottom + m_viewer->GetScrollY() - client);
        break;
    }
    case Qt::Key_Delete:
        // In the side pane the key is accepted but deletes nothing.
        if (m_organizer)
            OnDeletePages();
        break;
    // Returns early so that the base class decides whether the event is accepted.
    default: CNavPane::keyPressEvent(event); return;
    }
    AfterViewerChange();
    event->accept();
}

void COrvEdt_NavPageThumbnView::OnCurrentPageChanged(int pageIndex)
{
    // The notice carries no document: only the own page view's current page is followed.
    if (!m_viewer || !m_context.pageView || m_context.pageView->GetCurrentPageIndex() != pageIndex || m_organizer)
        return;
    SetFocusedPage(pageIndex);
    const QRect cell = CellRectOf(pageIndex);
    const QRect client = ClientRect();
    // The strip scrolls only when the page's cell is wholly out of sight. A click on a thumbnail
    // also changes the page view's page and may lead back here, and the strip should not jump
    // under the pointer.
    if (cell.isEmpty() || !cell.intersects(client)) {
        m_viewer->GoToPage(pageIndex, 0);
        SyncScrollBar();
    }
    update();
}

void COrvEdt_NavPageThumbnView::OnPagesChanged(IDocument* document, const QList<int>* /*pageIndices*/)
{
    if (IsMine(document) && m_viewer) {
        // The list of pages is not used: the viewer looks at its pages afresh whichever of them
        // changed.
        m_viewer->RefreshPages();
        AfterViewerChange();
    }
}

// A negative focus means that the focused page number is kept. The choice is left alone in either
// case.
void COrvEdt_NavPageThumbnView::PagesChanged(IDocument* document, int focus)
{
    if (!IsMine(document) || !m_viewer)
        return;
    if (focus >= 0)
        SetFocusedPage(focus);
    m_viewer->RefreshPages();
    AfterViewerChange();
}

void COrvEdt_NavPageThumbnView::OnAfterInsertPages(IDocument* document, int position, int count)
{
    if (!IsMine(document) || !m_viewer)
        return;
    // The refresh comes before GoToPage, so the viewer knows the new pages when it is sent to one.
    // Inserting 2 pages at 3 then leaves 3 and 4 chosen and the focus on 3.
    m_viewer->RefreshPages();
    m_viewer->GoToPage(position, 0);
    m_selection.clear();
    for (int i = 0; i < count; ++i)
        m_selection.append(position + i);
    SetFocusedPage(position);
    SendChosenPagesText();
    AfterViewerChange();
}

void COrvEdt_NavPageThumbnView::OnAfterDeletePages(IDocument* document, int first, int /*count*/)
{
    if (!IsMine(document) || !m_viewer)
        return;
    m_selection.clear();
    // The focus goes to the page that moved up into the gap, or to the new last page when the end
    // was deleted: with pages 8 and 9 of ten gone, it is clamped to 7.
    SetFocusedPage(first);
    m_viewer->RefreshPages();
    // The choice is empty by now, so the text rests on the focus set above. The side pane leaves
    // the page-range box as it is.
    if (m_organizer)
        SendChosenPagesText();
    AfterViewerChange();
}

void COrvEdt_NavPageThumbnView::OnAfterReplacePages(IDocument* document, int position, IPD_Document*, const QList<int>*)
{
    if (!IsMine(document) || !m_viewer)
        return;
    // The first replaced page gets the focus and is scrolled to; the choice keeps its numbers.
    SetFocusedPage(position);
    m_viewer->RefreshPages();
    m_viewer->GoToPage(position, 0);
    AfterViewerChange();
}

// The focus is not touched, as mouseReleaseEvent works out its new place once MovePages has
// returned.
void COrvEdt_NavPageThumbnView::OnAfterMovePages(IDocument* document, int /*position*/, const QList<int>*)
{
    PagesChanged(document, -1);
}
