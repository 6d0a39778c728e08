#include "navigation/SearchReplaceDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IUndoManager.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "editing/ParaUndo.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Paragraph.h"
#include "navigation/NavText.h"
#include "navigation/TextReplacer.h"
#include "services/LangService.h"
#include "uikit/ProgressPopup.h"
#include "uikit/SkinButton.h"
#include "uikit/WrapCheckBox.h"

namespace {

const QColor kBackground(245, 247, 250);
const QColor kFrameHover(192, 143, 255);
const QColor kFrame(204, 204, 204);

// What kind of text a paragraph the engine refuses to edit holds, for the status line.
QString RefusalWords(int refusal)
{
    switch (refusal) {
    case PD_PARA_ROTATED: return LangText(62081);
    case PD_PARA_VERTICAL: return LangText(62082);
    case PD_PARA_TYPE3: return LangText(62083);
    case PD_PARA_FORM_XOBJECT: return LangText(62084);
    case PD_PARA_UNKNOWN_FONT: return LangText(62085);
    case PD_PARA_CLIP_TEXT: return LangText(62086);
    case PD_PARA_RIGHT_TO_LEFT: return LangText(62087);
    case PD_PARA_PAGE_LOCKED: return LangText(62088);
    default: return LangText(62089);
    }
}

// The count line: text 34351 with the hits and the replacements in its two places.
QString CountLine(int hits, int replaced)
{
    QString line = NavText(34351);
    for (int value : {hits, replaced}) {
        const qsizetype at = line.indexOf(QStringLiteral("%d"));
        if (at >= 0)
            line.replace(at, 2, QString::number(value));
    }
    return line;
}

// Why a hit was left, as its list entry says it.
QString LeftWords(const LeftHit& hit)
{
    switch (hit.reason) {
    case LeftHit::Reason::Refused: return RefusalWords(hit.refusal);
    case LeftHit::Reason::CoversTextBelow: return LangText(67132);
    case LeftHit::Reason::NotWritten: return LangText(67134);
    case LeftHit::Reason::NotPlaced: break;
    }
    return LangText(67133);
}

// Where a listed hit is: its page and its rectangle on its first line.
constexpr int kPageRole = Qt::UserRole;
constexpr int kRectRole = Qt::UserRole + 1;

QString RefusedLine(int refused, const QSet<int>& refusals)
{
    QStringList kinds;
    for (int refusal : refusals)
        kinds.append(RefusalWords(refusal));
    kinds.sort();
    return LangText(62090).arg(refused).arg(kinds.join(LangText(62138)));
}

}  // namespace

CSearchReplaceDlg::CSearchReplaceDlg(const CNavContext& context, int startPage, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    setMouseTracking(true);
    BuildControls();
    UpdateButtons();
    SetStartPage(startPage);
}

CSearchReplaceDlg::~CSearchReplaceDlg() = default;

void CSearchReplaceDlg::FitWidth(int width)
{
    const QMargins margins = layout()->contentsMargins();
    for (QBoxLayout* row : m_buttonRows) {
        int needed = margins.left() + margins.right();
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* button = row->itemAt(i)->widget())
                needed += std::max(button->sizeHint().width(), button->minimumWidth()) + row->spacing();
        row->setDirection(needed > width ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }
}

void CSearchReplaceDlg::resizeEvent(QResizeEvent* event)
{
    FitWidth(width());
    QWidget::resizeEvent(event);
}

CSkinButton* CSearchReplaceDlg::NewButton(const QString& text)
{
    auto* button = new CSkinButton(text, this);
    button->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover, CSkinButton::kPrimaryBkDisabled);
    button->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                          CSkinButton::kPrimaryTextDisabled);
    button->setMinimumSize(86, 26);
    return button;
}

void CSearchReplaceDlg::BuildControls()
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setVerticalSpacing(8);
    m_search = new QLineEdit(this);
    m_replace = new QLineEdit(this);
    m_matchCase = new CWrapCheckBox(LangText(62073), this);
    m_wholeWords = new CWrapCheckBox(LangText(62079), this);
    m_previous = NewButton(LangText(62091));
    m_next = NewButton(LangText(34239));
    m_replaceOne = NewButton(LangText(33493));
    m_replaceAll = NewButton(LangText(62092));
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_leftTitle = new QLabel(LangText(67130), this);
    m_leftTitle->setWordWrap(true);
    m_leftList = new QListWidget(this);
    m_leftList->setWordWrap(true);
    m_leftList->setTextElideMode(Qt::ElideNone);
    m_leftTitle->hide();
    m_leftList->hide();
    auto row = [this](QWidget* left, QWidget* right) {
        auto* buttons = new QBoxLayout(QBoxLayout::LeftToRight);
        buttons->addStretch(1);
        buttons->addWidget(left);
        buttons->addWidget(right);
        m_buttonRows.push_back(buttons);
        return buttons;
    };
    layout->addWidget(new QLabel(LangText(33102), this), 0, 0);
    layout->addWidget(m_search, 1, 0);
    layout->addWidget(m_matchCase, 2, 0);
    layout->addWidget(m_wholeWords, 3, 0);
    layout->addLayout(row(m_previous, m_next), 4, 0);
    layout->addWidget(new QLabel(LangText(62093), this), 5, 0);
    layout->addWidget(m_replace, 6, 0);
    layout->addLayout(row(m_replaceOne, m_replaceAll), 7, 0);
    layout->addWidget(m_status, 8, 0);
    layout->addWidget(m_leftTitle, 9, 0);
    layout->addWidget(m_leftList, 10, 0);
    layout->setRowStretch(10, 1);
    connect(m_search, &QLineEdit::textChanged, this, &CSearchReplaceDlg::UpdateButtons);
    connect(m_replace, &QLineEdit::textChanged, this, &CSearchReplaceDlg::UpdateButtons);
    connect(m_previous, &QAbstractButton::clicked, this, &CSearchReplaceDlg::FindPrevious);
    connect(m_next, &QAbstractButton::clicked, this, &CSearchReplaceDlg::FindNext);
    connect(m_replaceOne, &QAbstractButton::clicked, this, &CSearchReplaceDlg::Replace);
    connect(m_replaceAll, &QAbstractButton::clicked, this, &CSearchReplaceDlg::ReplaceAll);
    connect(m_leftList, &QListWidget::itemClicked, this, &CSearchReplaceDlg::GoToLeftHit);
    connect(m_leftList, &QListWidget::itemActivated, this, &CSearchReplaceDlg::GoToLeftHit);
    // Enter is taken before any control sees it: in the replace edit it replaces, anywhere else
    // in the panel it finds the next hit.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
    for (QLineEdit* edit : {m_search, m_replace})
        edit->setAttribute(Qt::WA_Hover);
}

void CSearchReplaceDlg::UpdateButtons()
{
    const bool search = !m_search->text().isEmpty();
    const bool both = search && !m_replace->text().isEmpty();
    m_previous->setEnabled(search);
    m_next->setEnabled(search);
    m_replaceOne->setEnabled(both);
    m_replaceAll->setEnabled(both);
}

void CSearchReplaceDlg::TakeTexts()
{
    const QString before = m_searchText;
    m_searchText = m_search->text();
    m_replaceText = m_replace->text();
    if (m_searchText != before)
        m_findResult = 0;
}

int CSearchReplaceDlg::Flags() const
{
    return (m_matchCase->isChecked() ? PD_FIND_MATCH_CASE : 0) | (m_wholeWords->isChecked() ? PD_FIND_WHOLE_WORDS : 0);
}

void CSearchReplaceDlg::SetStartPage(int page)
{
    m_pageIndex = page;
    m_findResult = 0;
    ClearHit();
    ClosePage();
}

void CSearchReplaceDlg::OnViewPageChanged(int page)
{
    if (!m_scrolling)
        SetStartPage(page);
}

void CSearchReplaceDlg::ClearHit()
{
    m_hit = HitRects();
    m_matchIndex = -1;
}

bool CSearchReplaceDlg::OpenPage(int index)
{
    IDocument* document = m_context.document;
    IPage* page = document ? document->GetPage(index) : nullptr;
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    if (!engine)
        return false;
    // The cursor's own text page: its find state is nobody else's, and a reload of the page's
    // text elsewhere leaves it valid.
    m_textPage.reset(engine->GetTextPage());
    if (!m_textPage)
        return false;
    m_textPage->Load();
    m_findResult = m_textPage->FindStart(m_searchText.toUtf8().constData(), Flags(), 0);
    return true;
}

void CSearchReplaceDlg::ClosePage()
{
    m_textPage.reset();
}

void CSearchReplaceDlg::FindNext()
{
    ClearHit();
    IDocument* document = m_context.document;
    if (!document)
        return;
    const int pageCount = document->GetPageCount();
    TakeTexts();
    for (;;) {
        if (!m_textPage) {
            m_pageIndex = std::max(m_pageIndex, 0);
            if (m_pageIndex >= pageCount || !OpenPage(m_pageIndex))
                return;
        }
        if (m_findResult > 0 && (m_findResult = m_textPage->FindNext()) >= 0)
            break;
        // The page holds no further hit.
        ClosePage();
        ++m_pageIndex;
        m_findResult = 0;
        if (m_pageIndex >= pageCount) {
            m_next->setEnabled(false);
            return;
        }
    }
    ShowHit();
    m_previous->setEnabled(true);
}

void CSearchReplaceDlg::FindPrevious()
{
    IDocument* document = m_context.document;
    if (!document || (m_findResult <= 0 && m_pageIndex < 0))
        return;
    const int pageCount = document->GetPageCount();
    TakeTexts();
    for (;;) {
        if (!m_textPage) {
            m_pageIndex = std::clamp(m_pageIndex, 0, std::max(pageCount - 1, 0));
            if (!OpenPage(m_pageIndex))
                return;
            // The engine's place goes past the page's last match.
            for (int result = m_findResult; result > 0; result = m_textPage->FindNext())
                m_findResult = result;
        }
        if (m_findResult > 0 && (m_findResult = m_textPage->FindPrev()) != 0)
            break;
        // The page holds no earlier hit.
        ClosePage();
        --m_pageIndex;
        m_findResult = 0;
        if (m_pageIndex < 0) {
            m_pageIndex = 0;
            m_previous->setEnabled(false);
            return;
        }
    }
    ShowHit();
    m_next->setEnabled(true);
}

void CSearchReplaceDlg::ShowHit()
{
    QList<FloatRect> rects;
    const int count = m_textPage->CountMatchRects();
    for (int i = 0; i < count; ++i) {
        FloatRect r;
        if (m_textPage->GetMatchRect(i, &r) == 0)
            rects.append(r);
    }
    m_hit = HitRectMerge::Merge(rects);
    m_matchIndex = m_textPage->GetMatchIndex();
    m_hitDirection = PointF{1, 0};
    PointF along;
    if (m_textPage->GetCharDirection(m_matchIndex, &along) == 0)
        m_hitDirection = along;
    if (!m_context.pageView || !HasHit())
        return;
    // The view reports the page it scrolled to; that report is this step's own and leaves the
    // cursor on the hit.
    m_scrolling = true;
    m_context.pageView->ScrollToPageRect(m_pageIndex, &m_hit.merged);
    m_scrolling = false;
}

bool CSearchReplaceDlg::ConfirmHit(IPage* page)
{
    IPD_Page* engine = page->GetEnginePage();
    EngineRef<IPD_TextPage> fresh(engine ? engine->GetTextPage() : nullptr);
    if (!fresh)
        return false;
    fresh->Load();
    const HitRects shown = m_hit;
    const int shownIndex = m_matchIndex;
    m_textPage = std::move(fresh);
    m_findResult = m_textPage->FindStart(m_searchText.toUtf8().constData(), Flags(), std::max(shownIndex, 0));
    if (m_findResult > 0 && m_textPage->FindNext() > 0) {
        ClearHit();
        ShowHit();
        if (m_matchIndex == shownIndex && m_hit.first == shown.first && m_hit.last == shown.last)
            return true;
        // The page changed since: the hit found there now is shown, and replaced only when asked
        // again.
        return false;
    }
    ClearHit();
    FindNext();
    return false;
}

void CSearchReplaceDlg::Replace()
{
    if (!HasHit()) {
        FindNext();
        if (!HasHit())
            return;
    }
    IDocument* document = m_context.document;
    IPage* page = document ? document->GetPage(m_pageIndex) : nullptr;
    IPD_LogicalStructAnalyser* analyser = page ? page->GetStructAnalyser() : nullptr;
    if (!analyser || analyser->CountParagraphs() == 0)
        return;
    TakeTexts();
    // An empty replacement never deletes text.
    if (m_replaceText.isEmpty() || !ConfirmHit(page))
        return;
    auto* record = new CParaEditUndo(document, page);
    CTextReplacer replacer({m_searchText, Flags(), m_replaceText});
    const CTextReplacer::HitResult result = replacer.ReplaceHit(analyser, m_hit.first, m_hit.last, m_hitDirection,
                                                                record->GetEngineItem(kParaChangeReplace));
    if (result.outcome != CTextReplacer::Outcome::Replaced) {
        // Nothing changed: the paragraph is as it was (a failed edit is taken back whole).
        record->Release();
        if (result.outcome == CTextReplacer::Outcome::Refused) {
            m_status->setText(LangText(62094).arg(RefusalWords(result.refusal)));
            FindNext();
        } else if (result.outcome == CTextReplacer::Outcome::NotWritten) {
            m_status->setText(LangText(62095));
        }
        return;
    }
    document->GetUndoManager()->Add(record);
    document->SetModified(1);
    CTextReplacer::AfterPageEdit(page);
    RepaintPage(page, result.before, result.after);
    m_status->clear();
    ContinueAfter(page, result.lastInserted);
    FindNext();
}

void CSearchReplaceDlg::ContinueAfter(IPage* page, const PointF& lastInserted)
{
    const int replacedIndex = m_matchIndex;
    ClearHit();
    IPD_Page* engine = page->GetEnginePage();
    m_textPage.reset(engine ? engine->GetTextPage() : nullptr);
    if (!m_textPage) {
        m_findResult = 0;
        return;
    }
    m_textPage->Load();
    const int last = m_textPage->GetCharIndexAtPos(lastInserted, 1.0f, 1.0f);
    const int start = last >= 0 ? last + 1 : std::max(replacedIndex, 0);
    m_findResult =
        start < m_textPage->CountChars() ? m_textPage->FindStart(m_searchText.toUtf8().constData(), Flags(), start) : 0;
}

void CSearchReplaceDlg::RepaintPage(IPage* page, const FloatRect& before, const FloatRect& after)
{
    COrvEdt_PDFView* view = m_context.pageView;
    if (!view)
        return;
    view->PageView().RefreshView();
    QRect old, now;
    page->PageToDeviceRect(before, &old);
    page->PageToDeviceRect(after, &now);
    const QRect dirty = old.united(now);
    view->PageView().InvalidateRect(dirty.left(), dirty.top(), dirty.left() + dirty.width(), dirty.top() + dirty.height());
}

void CSearchReplaceDlg::ReplaceAll()
{
    m_replaced = 0;
    m_status->clear();
    ShowLeftHits({});
    TakeTexts();
    IDocument* document = m_context.document;
    if (m_searchText.isEmpty() || m_replaceText.isEmpty() || !document)
        return;
    const int pageCount = document->GetPageCount();
    const QString title = NavText(34349);
    CProgressPopup progress(window(), title);
    progress.SetText(title);
    progress.SetRange(1, std::max(pageCount, 1), 1);
    progress.BeginModal(QStringLiteral("Progress"));
    IUndoManager* undo = document->GetUndoManager();
    // Every page's replacements go into one step.
    undo->BeginGroup(QStringLiteral("Replace All"), 1);
    CTextReplacer replacer({m_searchText, Flags(), m_replaceText});
    CTextReplacer::PageResult total;
    for (int i = 0; i < pageCount && !progress.IsCancelled(); ++i) {
        if (IPage* page = document->GetPage(i)) {
            const CTextReplacer::PageResult result = replacer.ReplaceAllOnPage(document, page, i);
            total.hits += result.hits;
            total.replaced += result.replaced;
            total.refused += result.refused;
            total.refusals.unite(result.refusals);
            total.left.append(result.left);
        }
        progress.SetPos(i + 1);
        progress.PumpMessages(true);
    }
    undo->EndGroup();
    m_replaced = total.replaced;
    if (total.replaced > 0)
        document->SetModified(1);
    if (COrvEdt_PDFView* view = m_context.pageView) {
        view->PageView().RefreshView();
        view->PageView().Invalidate();
    }
    QString status = CountLine(total.hits, total.replaced);
    if (total.refused > 0)
        status += QLatin1Char('\n') + RefusedLine(total.refused, total.refusals);
    if (const int other = total.hits - total.replaced - total.refused; other > 0)
        status += QLatin1Char('\n') + LangText(62096).arg(other);
    m_status->setText(status);
    ShowLeftHits(total.left);
    // The pages' text is new: the next step reads it afresh from the top of the cursor's page.
    SetStartPage(std::max(m_pageIndex, 0));
}

void CSearchReplaceDlg::ShowLeftHits(const QList<LeftHit>& left)
{
    m_leftList->clear();
    for (const LeftHit& hit : left) {
        auto* item = new QListWidgetItem(LangText(67131).arg(hit.page + 1).arg(hit.context, LeftWords(hit)));
        item->setData(kPageRole, hit.page);
        item->setData(kRectRole, QVariantList{hit.first.left, hit.first.bottom, hit.first.right, hit.first.top});
        m_leftList->addItem(item);
    }
    m_leftTitle->setVisible(!left.isEmpty());
    m_leftList->setVisible(!left.isEmpty());
}

void CSearchReplaceDlg::GoToLeftHit(QListWidgetItem* item)
{
    COrvEdt_PDFView* view = m_context.pageView;
    if (!item || !view)
        return;
    const int page = item->data(kPageRole).toInt();
    const QVariantList box = item->data(kRectRole).toList();
    if (box.size() != 4)
        return;
    const FloatRect rect{box[0].toFloat(), box[1].toFloat(), box[2].toFloat(), box[3].toFloat()};
    view->ScrollToPageRect(page, &rect);
    // The next step goes on from the top of that page.
    SetStartPage(page);
}

bool CSearchReplaceDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            watched == m_replace ? Replace() : FindNext();
            return true;
        }
    }
    if ((watched == m_search || watched == m_replace) &&
        (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave))
        SetHoverFrames(mapFromGlobal(QCursor::pos()));
    return QWidget::eventFilter(watched, event);
}

QRect CSearchReplaceDlg::FrameRect(QLineEdit* edit) const
{
    return edit->geometry().adjusted(-4, -4, 3, 3);
}

void CSearchReplaceDlg::SetHoverFrames(const QPoint& point)
{
    // The hover area is wider than the frame, so the frame lights up as the pointer nears it.
    const bool search = m_search->geometry().adjusted(-8, -6, 8, 6).contains(point);
    const bool replace = m_replace->geometry().adjusted(-8, -5, 8, 5).contains(point);
    if (search == m_searchHover && replace == m_replaceHover)
        return;
    m_searchHover = search;
    m_replaceHover = replace;
    update();
}

void CSearchReplaceDlg::mouseMoveEvent(QMouseEvent* event)
{
    SetHoverFrames(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CSearchReplaceDlg::leaveEvent(QEvent* event)
{
    SetHoverFrames(QPoint(-1000, -1000));
    QWidget::leaveEvent(event);
}

void CSearchReplaceDlg::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_searchHover ? kFrameHover : kFrame);
    painter.drawRect(FrameRect(m_search));
    painter.setPen(m_replaceHover ? kFrameHover : kFrame);
    painter.drawRect(FrameRect(m_replace));
}
