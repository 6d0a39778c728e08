#include "navigation/FindResultView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "document/items/AnnotDocItem.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_DocumentSearch.h"
#include "navigation/NavText.h"

// Called on the search's thread: copies each page's hits and hands them to the list's thread.
// The queued call is dropped when the list is gone; a hit of an older search is dropped by its
// generation.
class COrvEdt_FindResultView::Sink : public IPD_SearchSink {
public:
    Sink(COrvEdt_FindResultView* list, int generation) : m_list(list), m_generation(generation) {}
    virtual ~Sink() = default;

    void OnPageMatches(int pageIndex, const PD_SearchHit* hits, int count) override
    {
        QList<Item> items;
        for (int i = 0; i < count; ++i) {
            Item item;
            item.page = pageIndex;
            item.context = QString::fromUtf8(hits[i].context).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            for (int r = 0; r < hits[i].rectCount; ++r)
                item.rects.append(hits[i].rects[r]);
            item.annotHandle = hits[i].annotHandle;
            items.append(item);
        }
        COrvEdt_FindResultView* list = m_list;
        const int generation = m_generation;
        QMetaObject::invokeMethod(
            list, [list, generation, items] { list->AddItems(generation, items); }, Qt::QueuedConnection);
    }
    void OnSearchEnded(int status) override
    {
        COrvEdt_FindResultView* list = m_list;
        const int generation = m_generation;
        QMetaObject::invokeMethod(
            list, [list, generation, status] { list->Ended(generation, status); }, Qt::QueuedConnection);
    }

private:
    COrvEdt_FindResultView* m_list;
    int m_generation;
};

COrvEdt_FindResultView::COrvEdt_FindResultView(const CNavContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_font.setPixelSize(15);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { update(); });
}

COrvEdt_FindResultView::~COrvEdt_FindResultView()
{
    StopSearch();
}

bool COrvEdt_FindResultView::IsSearching() const
{
    return m_running;
}

void COrvEdt_FindResultView::StopSearch()
{
    ++m_generation;
    // Releasing the search cancels it and waits for its thread; its sink lives until then.
    m_search.reset();
    m_sink.reset();
    m_running = false;
}

bool COrvEdt_FindResultView::StartSearch(const QString& text, bool matchCase, bool wholeWords, bool includeComments)
{
    StopSearch();
    m_items.clear();
    m_hovered = m_pressed = -1;
    m_scrollBar->setValue(0);
    UpdateScrollBar();
    update();
    m_text = text.trimmed();
    IDocument* document = m_context.document;
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    if (m_text.isEmpty() || !engine)
        return false;
    int flags = (matchCase ? PD_FIND_MATCH_CASE : 0) | (wholeWords ? PD_FIND_WHOLE_WORDS : 0);
    if (includeComments)
        flags |= PD_SEARCH_COMMENTS;
    m_sink = std::make_unique<Sink>(this, m_generation);
    m_search.reset(PDSDK_StartDocumentSearch(engine, m_text.toUtf8().constData(), flags, m_sink.get()));
    m_running = m_search != nullptr;
    if (!m_search)
        m_sink.reset();
    return m_running;
}

void COrvEdt_FindResultView::Ended(int generation, int status)
{
    if (generation != m_generation)
        return;
    m_running = false;
    Q_EMIT searchEnded(status);
}

void COrvEdt_FindResultView::AddItems(int generation, QList<Item> items)
{
    if (generation != m_generation)
        return;
    const QFontMetrics metrics(m_font);
    const int textWidth = std::max(40, width() - m_scrollBar->sizeHint().width() - 24 - 16);
    const auto measure = [&metrics](const QString& s) { return metrics.horizontalAdvance(s); };
    const QString page = NavText(34335);
    for (Item& item : items) {
        item.lines = FindResultLayout::LayOut(item.context, m_text, textWidth, measure);
        item.pageText = page + QLatin1Char(' ') + QString::number(item.page + 1);
        // The page's line above the text's lines.
        const int lineCount = int(item.lines.size()) + 1;
        item.textHeight = lineCount * metrics.height() + (lineCount - 1) * 6;
        const int top = m_items.isEmpty() ? 12 : m_items.last().rect.bottom() + 12;
        item.rect = QRect(16, top, textWidth + 8, std::max(item.textHeight + 16, 56));
        m_items.append(item);
    }
    UpdateScrollBar();
    update();
}

void COrvEdt_FindResultView::UpdateScrollBar()
{
    const int bottom = m_items.isEmpty() ? 0 : m_items.last().rect.bottom() + 12;
    m_scrollBar->setRange(0, std::max(0, bottom - height()));
    m_scrollBar->setPageStep(std::max(1, height()));
    m_scrollBar->setSingleStep(80);
}

QRect COrvEdt_FindResultView::ItemRect(int index) const
{
    if (index < 0 || index >= m_items.size())
        return QRect();
    return m_items[index].rect.translated(0, -m_scrollBar->value());
}

int COrvEdt_FindResultView::ItemAt(const QPoint& point) const
{
    // Items are stacked in order: a binary search finds the one under the point.
    const int y = point.y() + m_scrollBar->value();
    auto it = std::lower_bound(m_items.begin(), m_items.end(), y,
                               [](const Item& item, int value) { return item.rect.bottom() < value; });
    if (it == m_items.end() || !it->rect.contains(QPoint(point.x(), y)))
        return -1;
    return int(it - m_items.begin());
}

void COrvEdt_FindResultView::GoToItem(int index)
{
    if (index < 0 || index >= m_items.size() || !m_context.document)
        return;
    const Item& item = m_items[index];
    COrvEdt_PDFView* view = m_context.pageView;
    IPage* page = m_context.document->GetPage(item.page);
    if (!view || !page)
        return;
    if (item.annotHandle) {
        view->GoToPage(item.page, 1);
        IPD_AnnotList* list = page->GetAnnotList();
        IPD_Annot* annot = list ? list->GetAnnotByHandle(item.annotHandle) : nullptr;
        if (!annot)
            return;
        m_context.document->ClearSelection();
        CAnnotDocItem selected(annot, page);
        selected.SetHandlerName(AnnotTypeToHandlerName(annot->GetSubtype()));
        m_context.document->AddSelection(&selected);
        view->PageView().Invalidate();
        return;
    }
    if (item.rects.isEmpty())
        return;
    // The first line of the match: lines after it start a new rectangle below.
    FloatRect merged = item.rects.first();
    for (qsizetype i = 1; i < item.rects.size(); ++i) {
        const FloatRect& r = item.rects[i];
        if (r.top < merged.bottom || r.bottom > merged.top)
            break;
        merged.left = std::min(merged.left, r.left);
        merged.right = std::max(merged.right, r.right);
    }
    view->ScrollToPageRect(item.page, &merged);
}

void COrvEdt_FindResultView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    UpdateScrollBar();
}

void COrvEdt_FindResultView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = ItemAt(event->position().toPoint());
}

void COrvEdt_FindResultView::mouseReleaseEvent(QMouseEvent* event)
{
    const int released = ItemAt(event->position().toPoint());
    const int pressed = m_pressed;
    m_pressed = -1;
    if (event->button() == Qt::LeftButton && released >= 0 && released == pressed)
        GoToItem(released);
}

void COrvEdt_FindResultView::mouseMoveEvent(QMouseEvent* event)
{
    const int hovered = ItemAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void COrvEdt_FindResultView::leaveEvent(QEvent* event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void COrvEdt_FindResultView::wheelEvent(QWheelEvent* event)
{
    m_scrollBar->setValue(m_scrollBar->value() - event->angleDelta().y());
    event->accept();
}

void COrvEdt_FindResultView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(245, 247, 250));
    painter.setPen(QColor(223, 223, 223));
    painter.drawLine(12, 1, width(), 1);
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    const int scroll = m_scrollBar->value();
    // Only the items in the painted band are walked.
    auto it = std::lower_bound(m_items.begin(), m_items.end(), event->rect().top() + scroll,
                               [](const Item& item, int value) { return item.rect.bottom() < value; });
    for (; it != m_items.end() && it->rect.top() - scroll <= event->rect().bottom(); ++it) {
        const QRect r = it->rect.translated(0, -scroll);
        int y = r.top() + (r.height() - it->textHeight) / 2;
        painter.setPen(QColor(0x5C, 0x5C, 0x5C));
        painter.drawText(QPoint(r.left() + 8, y + metrics.ascent()), it->pageText);
        y += metrics.height() + 6;
        for (const FindResultLine& line : it->lines) {
            const QString text = it->context.mid(line.first, line.last - line.first + 1);
            painter.setPen(Qt::black);
            painter.drawText(QPoint(r.left() + 8, y + metrics.ascent()), text);
            painter.setPen(QColor(255, 125, 0));
            for (const auto& [first, last] : line.ranges)
                painter.drawText(
                    QPoint(r.left() + 8 + metrics.horizontalAdvance(text.left(first)), y + metrics.ascent()),
                    text.mid(first, last - first + 1));
            y += metrics.height() + 6;
        }
        painter.setPen(int(it - m_items.begin()) == m_hovered ? QColor(0, 158, 158) : QColor(158, 158, 158));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    }
}
