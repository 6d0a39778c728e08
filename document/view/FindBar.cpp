#include "document/view/FindBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_TextPage.h"
#include "services/LangService.h"
#include "uikit/DrawingHelpers.h"
#include "uikit/FlatEdit.h"
#include "uikit/ImageButton.h"
#include "uikit/LogFont.h"
#include "uikit/SkinButton.h"

#include <algorithm>

namespace {

constexpr int kBarWidth = 292;
constexpr int kBarHeight = 196;
constexpr int kMargin = 16;
constexpr int kEditHoverSlack = 5;
constexpr int kEditFrameGrowth = 4;
// The second row the two options take when their texts do not fit side by side.
constexpr int kOptionRow = 36;
// The row the count takes under the title when the title and the widest count do not fit side by
// side (a long title, as "Suchen", beside "9999 Treffer gefunden").
constexpr int kCountRow = 28;
// Room kept in the title's row for the close button, and between the title and the count.
constexpr int kCloseRoom = 40;
constexpr int kTitleGap = 8;

// The design gives the bar's fonts as cell heights ("Segoe UI", 24 bold and 22 regular), not as em
// sizes: taken as pixel sizes, the option labels grew past their half of the bar into each other.
QFont BarFont(int cellHeight, int weight)
{
    return FontFromCellHeight(QStringLiteral("Segoe UI"), cellHeight, weight);
}

}  // namespace

CFindBar::CFindBar(COrvEdt_PDFView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The bar's own font is its template's; the check boxes draw their labels with it.
    QFont templateFont(QStringLiteral("SimHei"));
    templateFont.setPointSize(9);
    setFont(templateFont);
    resize(kBarWidth, kBarHeight);
    CreateControls();
    resize(kBarWidth, kBarHeight + (OptionsStacked() ? kOptionRow : 0) + (CountBelowTitle() ? kCountRow : 0));
    LayOutControls();
}

// Called on the count's thread: hands each page's number of matches to the bar's thread. The
// queued call is dropped when the bar is gone.
class CFindBar::CountSink : public IPD_SearchSink {
public:
    CountSink(CFindBar* bar, int generation) : m_bar(bar), m_generation(generation) {}
    virtual ~CountSink() = default;

    void OnPageMatches(int /*pageIndex*/, const PD_SearchHit* /*hits*/, int count) override
    {
        CFindBar* bar = m_bar;
        const int generation = m_generation;
        QMetaObject::invokeMethod(
            bar, [bar, generation, count] { bar->OnCountedPage(generation, count); }, Qt::QueuedConnection);
    }
    void OnSearchEnded(int status) override
    {
        CFindBar* bar = m_bar;
        const int generation = m_generation;
        QMetaObject::invokeMethod(
            bar, [bar, generation, status] { bar->OnCountEnded(generation, status); }, Qt::QueuedConnection);
    }

private:
    CFindBar* m_bar;
    int m_generation;
};

CFindBar::~CFindBar()
{
    StopCount();
}

void CFindBar::StopCount()
{
    // Released first: the search's thread ends before its sink goes.
    m_count.reset();
    m_countSink.reset();
    m_countedKey.clear();
    ++m_countGeneration;
}

void CFindBar::StartCount()
{
    const int flags = (m_wholeWords ? PD_FIND_WHOLE_WORDS : 0) | (m_matchCase ? PD_FIND_MATCH_CASE : 0);
    const QString key = QString::number(flags) + QLatin1Char(':') + m_searchText;
    if (key == m_countedKey)
        return;
    StopCount();
    m_countedKey = key;
    m_hits = 0;
    m_status->clear();
    IDocument* document = m_view ? m_view->GetDocument() : nullptr;
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    if (!engine || m_searchText.isEmpty())
        return;
    m_countSink = std::make_unique<CountSink>(this, m_countGeneration);
    m_count.reset(PDSDK_StartDocumentSearch(engine, m_searchText.toUtf8().constData(), flags, m_countSink.get()));
    if (!m_count)
        m_countSink.reset();
}

void CFindBar::OnCountedPage(int generation, int hits)
{
    if (generation == m_countGeneration)
        m_hits += hits;
}

void CFindBar::OnCountEnded(int generation, int status)
{
    if (generation != m_countGeneration || status != PD_SEARCH_DONE)
        return;
    // The language files write the number as "%d".
    const QString found = LoadLangString("OrvendPDF", 63203);  // 找到 %d 个匹配项
    m_status->setText(m_hits > 0 ? QString(found).replace(QStringLiteral("%d"), QString::number(m_hits))
                                 : LoadLangString("OrvendPDF", 63202));  // 未找到匹配项
}

QString CFindBar::StatusText() const
{
    return m_status->text();
}

void CFindBar::Close()
{
    // Closing keeps the bar for the next Find; the next step starts a new search.
    m_restart = 1;
    hide();
    if (m_view) {
        // The match it showed goes with the bar, as with the tool pane's close.
        m_view->ClearSearchHighlights();
        m_view->setFocus(Qt::OtherFocusReason);
    }
}

void CFindBar::CreateControls()
{
    m_title = new QLabel(LangText(57636), this);
    m_title->setFont(BarFont(24, 700));
    m_status = new QLabel(this);
    // A count too long for the bar's whole width even in a row of its own is set smaller.
    for (int cellHeight = 20; cellHeight >= 12; --cellHeight) {
        m_status->setFont(BarFont(cellHeight, 400));
        if (WidestCount(m_status->font()) <= kBarWidth - 2 * kMargin)
            break;
    }
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Only its rectangle matters: the bar paints the separator line across it.
    m_separator = new QWidget(this);
    m_separator->hide();

    m_edit = new CFlatEdit(this);
    m_edit->setFont(BarFont(22, 400));
    m_edit->SetColors(0xFFFFFF, 0x000000, 0xFFFFFF);

    m_matchCaseBox = new CImageButton(this);
    m_matchCaseBox->setText(LangText(62073));
    m_wholeWordsBox = new CImageButton(this);
    m_wholeWordsBox->setText(LangText(62079));
    for (CImageButton* box : {m_matchCaseBox, m_wholeWordsBox}) {
        box->SetBkColor(kBackground);
        box->SetCheck(0);
        box->setFont(BarFont(22, 400));
    }

    m_previousButton = new CSkinButton(LangText(62091), this);
    m_nextButton = new CSkinButton(LangText(34239), this);
    for (CSkinButton* button : {m_previousButton, m_nextButton}) {
        button->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover,
                            CSkinButton::kPrimaryBkDisabled);
        button->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                              CSkinButton::kPrimaryTextDisabled);
        button->setFont(BarFont(22, 400));
    }

    connect(m_edit, &QLineEdit::textChanged, this, &CFindBar::OnTextChanged);
    connect(m_matchCaseBox, &QAbstractButton::clicked, this, [this] { OnOptionClicked(m_matchCaseBox, &m_matchCase); });
    connect(m_wholeWordsBox, &QAbstractButton::clicked, this,
            [this] { OnOptionClicked(m_wholeWordsBox, &m_wholeWords); });
    connect(m_previousButton, &QAbstractButton::clicked, this, &CFindBar::OnPrevious);
    connect(m_nextButton, &QAbstractButton::clicked, this, &CFindBar::OnNext);

    // Enter runs Next whichever control has the focus.
    for (QWidget* child :
         {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_matchCaseBox), static_cast<QWidget*>(m_wholeWordsBox),
          static_cast<QWidget*>(m_previousButton), static_cast<QWidget*>(m_nextButton)})
        child->installEventFilter(this);
}

bool CFindBar::OptionsStacked() const
{
    const int half = (kBarWidth - 2 * kMargin) / 2;
    for (const CImageButton* box : {m_matchCaseBox, m_wholeWordsBox}) {
        const int room = CRadioButton::TextRect(QRect(0, 0, half, 28)).width();
        if (QFontMetrics(font()).horizontalAdvance(box->text()) > room)
            return true;
    }
    return false;
}

int CFindBar::CountLeft() const
{
    const int titleWidth = QFontMetrics(m_title->font()).horizontalAdvance(m_title->text());
    return kMargin + std::max(56, titleWidth + kTitleGap);
}

int CFindBar::WidestCount(const QFont& font)
{
    // The widest count the bar shows: a four-figure number of matches, or none found.
    const QFontMetrics metrics(font);
    const QString found = LoadLangString("OrvendPDF", 63203);
    return std::max(metrics.horizontalAdvance(QString(found).replace(QStringLiteral("%d"), QStringLiteral("9999"))),
                    metrics.horizontalAdvance(LoadLangString("OrvendPDF", 63202)));
}

bool CFindBar::CountBelowTitle() const
{
    return CountLeft() + WidestCount(m_status->font()) > kBarWidth - kMargin - kCloseRoom;
}

void CFindBar::LayOutControls()
{
    const int innerWidth = width() - 2 * kMargin;
    m_title->setGeometry(kMargin, 12, innerWidth - 48, 32);
    // The count stands in the title's row, between the title and the close button, or in a row of
    // its own under the title when the two would run into each other.
    const int countRow = CountBelowTitle() ? kCountRow : 0;
    if (countRow)
        m_status->setGeometry(kMargin, 44, innerWidth, kCountRow);
    else
        m_status->setGeometry(CountLeft(), 12, kMargin + innerWidth - kCloseRoom - CountLeft(), 32);
    m_separator->setGeometry(0, 48 + countRow, width(), 2);
    m_edit->setGeometry(kMargin + kEditFrameGrowth, 62 + countRow, innerWidth - 2 * kEditFrameGrowth, 30);
    const int half = innerWidth / 2;
    // Options whose texts are too long for half the bar each take a row of the whole width.
    const int below = OptionsStacked() ? kOptionRow : 0;
    const int options = 104 + countRow;
    if (below) {
        m_matchCaseBox->setGeometry(kMargin, options, innerWidth, 28);
        m_wholeWordsBox->setGeometry(kMargin, options + below, innerWidth, 28);
    } else {
        m_matchCaseBox->setGeometry(kMargin, options, half, 28);
        m_wholeWordsBox->setGeometry(kMargin + half, options, innerWidth - half, 28);
    }
    m_previousButton->setGeometry(kMargin, 146 + countRow + below, half - 6, 36);
    m_nextButton->setGeometry(kMargin + half + 6, 146 + countRow + below, innerWidth - half - 6, 36);
}

void CFindBar::SetPage(int page)
{
    if (page != m_page)
        m_restart = 1;
    m_page = page;
}

void CFindBar::ReadControls()
{
    m_searchText = m_edit->text();
    m_matchCase = m_matchCaseBox->GetCheck() == 1 ? 1 : 0;
    m_wholeWords = m_wholeWordsBox->GetCheck() == 1 ? 1 : 0;
}

void CFindBar::OnTextChanged()
{
    ReadControls();
    const bool hasText = !m_searchText.isEmpty();
    m_nextButton->setEnabled(hasText);
    m_previousButton->setEnabled(hasText);
    m_restart = 1;
    // The count of another text says nothing of this one.
    StopCount();
    m_status->clear();
}

void CFindBar::OnOptionClicked(CImageButton* box, int* field)
{
    const int value = box->GetCheck() == 1 ? 1 : 0;
    if (value != *field) {
        *field = value;
        m_restart = 1;
        StopCount();
        m_status->clear();
    }
}

void CFindBar::OnNext()
{
    Step(+1);
}

void CFindBar::OnPrevious()
{
    Step(-1);
}

IPD_TextPage* CFindBar::CurrentTextPage()
{
    if (!m_view || m_page < 0 || m_page >= m_view->GetPageCount())
        return nullptr;
    IPage* page = m_view->GetPage(m_page);
    if (!page)
        return nullptr;
    // Pages are parsed and their text extracted only when the search reaches them; the text
    // page stays with the wrapper, so a second pass does not extract again.
    if (IPD_Page* enginePage = page->GetEnginePage(); enginePage && !enginePage->IsParsed())
        enginePage->Parse();
    IPD_TextPage* textPage = page->GetTextPage();
    if (textPage && !textPage->IsLoaded())
        textPage->Load();
    return textPage;
}

void CFindBar::Step(int direction)
{
    if (m_page == -1)
        m_page = 0;
    ReadControls();
    CSkinButton* ownButton = direction > 0 ? m_nextButton : m_previousButton;
    CSkinButton* otherButton = direction > 0 ? m_previousButton : m_nextButton;
    const int pageCount = m_view ? m_view->GetPageCount() : 0;
    const QByteArray pattern = m_searchText.toUtf8();
    const int flags = (m_wholeWords ? kWholeWords : 0) | (m_matchCase ? kMatchCase : 0);
    const auto outOfPages = [&] { return m_page < 0 || m_page >= pageCount; };
    StartCount();

    IPD_TextPage* textPage = CurrentTextPage();
    while (textPage) {
        if (m_restart) {
            while (textPage->FindStart(pattern.constData(), flags, direction > 0 ? 0 : -1) < 1) {
                m_page += direction;
                if (outOfPages()) {
                    m_page -= direction;
                    ownButton->setEnabled(false);
                    return;
                }
                textPage = CurrentTextPage();
                if (!textPage)
                    return;
            }
        }
        const int found = direction > 0 ? textPage->FindNext() : textPage->FindPrev();
        if (found >= 1) {
            m_restart = 0;
            ShowMatch(textPage);
            otherButton->setEnabled(true);
            return;
        }
        m_page += direction;
        m_restart = 1;
        if (outOfPages()) {
            m_page -= direction;
            ownButton->setEnabled(false);
            return;
        }
        textPage = CurrentTextPage();
    }
}

FloatRect CFindBar::FirstLineOfMatch(const std::vector<FloatRect>& rects)
{
    if (rects.empty())
        return {};
    FloatRect box = rects.front();
    for (size_t i = 1; i < rects.size(); ++i) {
        const FloatRect& r = rects[i];
        const bool below = box.bottom > r.top + (r.top - r.bottom) / 2;
        const bool wrapsLeft = box.right > r.left;
        if (below || wrapsLeft)
            break;
        box.left = std::min(box.left, r.left);
        box.bottom = std::min(box.bottom, r.bottom);
        box.right = std::max(box.right, r.right);
        box.top = std::max(box.top, r.top);
    }
    return box;
}

void CFindBar::ShowMatch(IPD_TextPage* textPage)
{
    std::vector<FloatRect> rects;
    const int count = textPage->CountMatchRects();
    for (int i = 0; i < count; ++i) {
        FloatRect r;
        textPage->GetMatchRect(i, &r);
        rects.push_back(r);
    }
    if (rects.empty())
        return;
    const FloatRect firstLine = FirstLineOfMatch(rects);
    m_view->ScrollToPageRect(m_page, &firstLine);
}

QRect CFindBar::CloseButtonRect(const QRect& client)
{
    return QRect(QPoint(client.right() + 1 - 40, client.top() + 8), QSize(32, 32));
}

bool CFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnNext();
            return true;
        }
        if (key == Qt::Key_Escape) {
            Close();
            return true;
        }
    }
    if (event->type() == QEvent::MouseMove && watched == m_edit) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        UpdateHover(m_edit->mapTo(this, mouse->position().toPoint()));
    }
    return QWidget::eventFilter(watched, event);
}

void CFindBar::UpdateHover(const QPoint& point)
{
    const QRect editZone =
        m_edit->geometry().adjusted(-kEditHoverSlack, -kEditHoverSlack, kEditHoverSlack, kEditHoverSlack);
    const bool editHovered = editZone.contains(point);
    if (editHovered != m_editHovered) {
        m_editHovered = editHovered;
        update(editZone);
    }
    const QRect closeRect = CloseButtonRect(rect());
    const bool closeHovered = closeRect.contains(point);
    if (closeHovered != m_closeHovered) {
        m_closeHovered = closeHovered;
        update(closeRect);
    }
}

void CFindBar::mouseMoveEvent(QMouseEvent* event)
{
    UpdateHover(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CFindBar::leaveEvent(QEvent* event)
{
    UpdateHover(QPoint(-100, -100));
    QWidget::leaveEvent(event);
}

void CFindBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && CloseButtonRect(rect()).contains(event->position().toPoint())) {
        Close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CFindBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromColorRef(kBackground));

    const QRect separator = m_separator->geometry();
    const int middle = separator.top() + separator.height() / 2;
    painter.setPen(QPen(QColor(213, 213, 213), 1));
    painter.drawLine(separator.left(), middle, separator.right(), middle);

    PaintCloseButton(painter);

    const QRect frame =
        m_edit->geometry().adjusted(-kEditFrameGrowth, -kEditFrameGrowth, kEditFrameGrowth - 1, kEditFrameGrowth - 1);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_editHovered ? QColor(192, 143, 255) : QColor(204, 204, 204), 1));
    painter.drawRect(frame);
}

void CFindBar::PaintCloseButton(QPainter& painter)
{
    const QRect box = CloseButtonRect(rect());
    painter.save();
    if (m_closeHovered) {
        painter.setPen(QColor(255, 98, 98));
        painter.setBrush(QColor(255, 98, 98));
        painter.drawRoundedRect(box, 3, 3);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(m_closeHovered ? QColor(225, 225, 225) : QColor(88, 88, 88), 2));
    const QRectF cross = QRectF(box).adjusted(8, 8, -8, -8);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
    painter.restore();
}
