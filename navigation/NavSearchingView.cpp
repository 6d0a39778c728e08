/*
 * Runs the search pane: two panels share the place above one result list, and one of them shows at
 * a time. The search line's panel starts a search in the result list from its text and check
 * boxes, while the replace panel is a widget of its own that is told when the page changes. The
 * header's buttons switch between the panels or open the advanced dialog, and LayOutPanels
 * recomputes the geometry after a switch, a resize or a growth of the replace panel. The pane
 * listens to the host's page notices from its constructor to its destructor.
 */
#include "navigation/NavSearchingView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include "contracts/IHost.h"
#include "contracts/CommandIds.h"
#include "document/view/OrvEdt_PDFView.h"
#include "navigation/AdvancedSearchDlg.h"
#include "navigation/FindResultView.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavText.h"
#include "navigation/SearchReplaceDlg.h"
#include "services/LangService.h"
#include "uikit/SkinImageCache.h"
#include "uikit/WrapCheckBox.h"

COrvEdt_NavSearchingView::COrvEdt_NavSearchingView(const CNavContext& context, QWidget* parent)
    : CNavPane(context, parent), m_panel(new QWidget(this)), m_results(new COrvEdt_FindResultView(context, this))
{
    auto* layout = new QGridLayout(m_panel);
    layout->setContentsMargins(6, 4, 6, 4);
    m_line = new QLineEdit(m_panel);
    auto* search = new CNavIconButton(cmd::kSearchNormal, SkinPath(QStringLiteral("Navagation\\Search\\Search.pdf")),
                                      NavText(34348), 20, m_panel);
    m_matchCase = new CWrapCheckBox(LangText(62073), m_panel);
    m_wholeWords = new CWrapCheckBox(LangText(62079), m_panel);
    m_comments = new CWrapCheckBox(LangText(62080), m_panel);
    m_comments->setChecked(true);
    layout->addWidget(m_line, 0, 0);
    layout->addWidget(search, 0, 1);
    layout->addWidget(m_matchCase, 1, 0, 1, 2);
    layout->addWidget(m_wholeWords, 2, 0, 1, 2);
    layout->addWidget(m_comments, 3, 0, 1, 2);
    // Return in the line and a click on the button run the same search; the signals ignore
    // StartSearch's result.
    connect(m_line, &QLineEdit::returnPressed, this, &COrvEdt_NavSearchingView::StartSearch);
    connect(search, &CNavIconButton::commandTriggered, this, &COrvEdt_NavSearchingView::StartSearch);
    // The start page has to be known before the replace panel is made, because its constructor
    // takes it. A negative page index, as well as a missing view, gives page 0.
    if (m_context.pageView)
        m_startPage = std::max(0, m_context.pageView->GetCurrentPageIndex());
    m_replace = new CSearchReplaceDlg(context, m_startPage, this);
    m_replace->hide();
    // The replace panel is placed by hand, so its growing (a longer status, the list of hits
    // Replace all left) reaches this pane only as the panel's own layout request.
    m_replace->installEventFilter(this);
    if (m_context.host)
        m_context.host->AddPageViewListener(this);
}

COrvEdt_NavSearchingView::~COrvEdt_NavSearchingView()
{
    // The host holds a plain pointer to this pane, so the pane must take itself off the list
    // before it goes.
    if (m_context.host)
        m_context.host->RemovePageViewListener(this);
    // The dialog is made with the top-level window as its parent, not this pane, so it would not
    // be deleted along with the pane's children.
    delete m_advanced;
}

CNavPaneTitleBar* COrvEdt_NavSearchingView::CreateHeader(QWidget* parent)
{
    auto* header = new CNavPaneTitleBar(parent);
    m_header = header;
    CNavIconButton* normal = header->AddButton(cmd::kSearchNormal, "Navagation\\Search\\Search.pdf", NavText(34348));
    CNavIconButton* replace =
        header->AddButton(cmd::kSearchReplace, "Navagation\\Search\\SearchReplace.pdf", NavText(34349));
    for (CNavIconButton* mode : {normal, replace})
        mode->setCheckable(true);
    // The replace panel may have been chosen before the header existed, so the check marks are
    // taken from the panel that is showing now.
    CheckMode(m_replace->isVisibleTo(this) ? cmd::kSearchReplace : cmd::kSearchNormal);
    header->AddButton(cmd::kSearchAdvanced, "Navagation\\Search\\Advance.pdf", NavText(34350));
    connect(header, &CNavPaneTitleBar::commandTriggered, this, [this](unsigned id) {
        if (id == cmd::kSearchNormal)
            ShowNormalPanel();
        else if (id == cmd::kSearchReplace)
            ShowReplacePanel();
        else if (id == cmd::kSearchAdvanced)
            ShowAdvancedSearch();
    });
    return header;
}

bool COrvEdt_NavSearchingView::StartSearch()
{
    return m_results->StartSearch(m_line->text(), m_matchCase->isChecked(), m_wholeWords->isChecked(),
                                  m_comments->isChecked());
}

void COrvEdt_NavSearchingView::ShowAdvancedSearch()
{
    // The dialog is made on first use and kept, so later calls bring the same one to the front.
    if (!m_advanced)
        m_advanced = new CAdvancedSearchDlg(m_context, window());
    m_advanced->show();
    m_advanced->raise();
}

void COrvEdt_NavSearchingView::ShowNormalPanel()
{
    // The button is checked before the early return, so choosing the mode already shown still
    // leaves its button checked.
    CheckMode(cmd::kSearchNormal);
    // isVisibleTo tells whether the panel would show inside this pane; isVisible would be false
    // for both panels while the pane itself is hidden.
    if (m_panel->isVisibleTo(this))
        return;
    m_replace->hide();
    m_panel->show();
    LayOutPanels();
}

void COrvEdt_NavSearchingView::ShowReplacePanel()
{
    CheckMode(cmd::kSearchReplace);
    if (m_replace->isVisibleTo(this))
        return;
    m_panel->hide();
    m_replace->show();
    LayOutPanels();
}

void COrvEdt_NavSearchingView::CheckMode(unsigned commandId)
{
    // Until CreateHeader has run there is no button to check; CreateHeader catches up with the
    // mode itself.
    if (!m_header)
        return;
    for (unsigned mode : {cmd::kSearchNormal, cmd::kSearchReplace})
        if (CNavIconButton* button = m_header->FindButton(mode))
            button->setChecked(mode == commandId);
}

void COrvEdt_NavSearchingView::OnCurrentPageChanged(int pageIndex)
{
    // With the view on page 2, a notice for page 5 from another document fails the second test.
    // Once this view is on page 5 the notice passes, and a repeat of it stops at the third test.
    if (!m_context.pageView || m_context.pageView->GetCurrentPageIndex() != pageIndex || pageIndex == m_startPage)
        return;
    m_startPage = pageIndex;
    m_replace->OnViewPageChanged(pageIndex);
}

void COrvEdt_NavSearchingView::resizeEvent(QResizeEvent* event)
{
    CNavPane::resizeEvent(event);
    LayOutPanels();
}

bool COrvEdt_NavSearchingView::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden replace panel needs no layout, since ShowReplacePanel lays it out when it appears.
    // The event is only observed and still goes on to the panel.
    if (watched == m_replace && event->type() == QEvent::LayoutRequest && m_replace->isVisibleTo(this))
        LayOutPanels();
    return CNavPane::eventFilter(watched, event);
}

void COrvEdt_NavSearchingView::LayOutPanels()
{
    const bool replacing = m_replace->isVisibleTo(this);
    QWidget* panel = replacing ? static_cast<QWidget*>(m_replace) : m_panel;
    const int panelWidth = std::max(0, width() - 12);
    // Long texts wrap (and the replace panel stacks its buttons) in a narrow pane: the panel is
    // as high as its width needs.
    if (replacing)
        m_replace->FitWidth(panelWidth);
    const int panelHeight =
        panel->hasHeightForWidth() ? panel->heightForWidth(panelWidth) : panel->sizeHint().height();
    panel->setGeometry(0, 0, panelWidth, panelHeight);
    // The results take what is left below a gap of one pixel: in a pane 500 high with a panel of
    // 120 they start at 121 and are 379 high. The height stops at 0 in a very low pane.
    m_results->setGeometry(0, panelHeight + 1, width(), std::max(0, height() - panelHeight - 1));
}

void COrvEdt_NavSearchingView::keyPressEvent(QKeyEvent* event)
{
    if (!ForwardViewKey(event->key(), event->modifiers()))
        CNavPane::keyPressEvent(event);
}
