/*
 * Runs the navigation panel: a strip of buttons at the left, and beside it the header and pane of
 * the chosen button. The constructor only restores the state and the width; the first paint, or an
 * earlier request for a button or pane, triggers BuildContents, which makes the buttons and the
 * starting pane. From then on m_current and m_expanded decide what is visible, and the other panes
 * are made when first chosen and then kept. Width, expansion and chosen button are written to the
 * settings as they change and again in the destructor.
 */
#include "navigation/OrvEdt_NavPanelView.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "services/AppSettings.h"
#include "navigation/LayerView.h"
#include "navigation/NavAnnotListView.h"
#include "navigation/NavAttachmentView.h"
#include "navigation/NavCatalogView.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavSearchingView.h"
#include "navigation/NavText.h"
#include "uikit/FirstPaintDeferral.h"
#include "uikit/SkinImageCache.h"

namespace {

const QString kSection = QStringLiteral("NavPanel");
const QColor kPanelGround(0xF5, 0xF7, 0xFA);

struct PaneRow {
    unsigned id;
    unsigned titleId;
    unsigned tooltipId;
    const char* icon;
};

// A row's index here is also its index in m_buttons, m_panes and m_headers and sets the button's
// place in the strip. A new row needs a matching case in CreatePane and a larger kRows.
const PaneRow kPaneRows[COrvEdt_NavPanelView::kRows] = {
    {COrvEdt_NavPanelView::kThumbnails, 33908, 62100u, "Navagation\\Thumbnails.pdf"},
    {COrvEdt_NavPanelView::kBookmarks, 33909, 62101u, "Navagation\\Outline.pdf"},
    {COrvEdt_NavPanelView::kComments, 33911, 62102u, "Navagation\\AnnotList.pdf"},
    {COrvEdt_NavPanelView::kAttachments, 33101, 33101u, "Navagation\\Attachment.pdf"},
    {COrvEdt_NavPanelView::kSearch, 33102, 33102u, "Navagation\\Search.pdf"},
    {COrvEdt_NavPanelView::kLayers, 34457, 62103u, "Navagation\\Layer.pdf"},
};

}  // namespace

COrvEdt_NavPanelView::COrvEdt_NavPanelView(const CNavContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    // paintEvent fills the whole panel, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The panel (its buttons, the thumbnail strip and its pictures) is not needed to read the
    // first page: when the window first paints, it is painted after the page.
    CFirstPaintDeferral::PaintAfterFirstPage(this, kPanelGround);
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change over the grip.
    setMouseTracking(true);
    m_titleFont.setPixelSize(22);
    m_titleFont.setBold(true);
    // The container lays the panel out expanded on a first start; the panel reopens its last
    // pane only when it was expanded when the program last ended.
    CAppSettings settings;
    m_expanded = settings.GetInt(kSection, QStringLiteral("IsExpand"), 1) != 0;
    // The same key is read again with the default 0, so on a first start this test fails although
    // m_expanded is true. It must come before RecalcLayout, which writes the key.
    if (settings.GetInt(kSection, QStringLiteral("IsExpand"), 0) != 0) {
        const unsigned stored = unsigned(settings.GetInt(kSection, QStringLiteral("CurSelBtnID"), kThumbnails));
        // An id that matches no row, such as the 0 saved when no button was checked, is ignored.
        if (RowOf(stored) >= 0)
            m_startButton = stored;
    }
    // The width is known now, so the page view beside the panel has its final place; the
    // buttons and the pane (pictures, the thumbnail strip) come after the panel's first paint.
    RecalcLayout(m_expanded ? 1 : 0);
}

void COrvEdt_NavPanelView::BuildContents()
{
    if (m_built)
        return;
    // Set before the work starts, because Button and ShowPaneById below call BuildContents again
    // and would otherwise recurse.
    m_built = true;
    for (int row = 0; row < kRows; ++row) {
        const PaneRow& pane = kPaneRows[row];
        auto* button =
            new CNavIconButton(pane.id, SkinPath(QString::fromUtf8(pane.icon)), NavText(pane.tooltipId), 32, this);
        button->SetCellSize(QSize(60, 60));
        button->SetColors(QColor(0xDC, 0xDE, 0xE1), QColor(0xC4, 0xC6, 0xC8), QColor(0xC4, 0xC6, 0xC8));
        button->setCheckable(true);
        // Each button is 60 high in a step of 68, which leaves a gap of 8: row 0 is at y 12, row 5
        // at 352.
        button->setGeometry(6, 12 + row * 68, 60, 60);
        connect(button, &CNavIconButton::commandTriggered, this, &COrvEdt_NavPanelView::OnButtonClicked);
        m_buttons[size_t(row)] = button;
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
    }
    // Without a button to restore, the thumbnails pane is made but no button is checked. In a
    // collapsed panel the pane is made too, but stays hidden.
    unsigned id = kThumbnails;
    if (m_startButton != 0 && !m_current) {
        SetCurrentButton(Button(m_startButton));
        id = m_startButton;
    } else if (m_current) {
        id = m_current->CommandId();
    }
    ShowPaneById(id);
}

COrvEdt_NavPanelView::~COrvEdt_NavPanelView()
{
    CAppSettings settings;
    settings.WriteInt(kSection, QStringLiteral("IsExpand"), m_expanded ? 1 : 0);
    // While collapsed, m_width holds the width of the strip, and saving it would lose the width to
    // expand to.
    if (m_expanded)
        settings.WriteInt(kSection, QStringLiteral("Width"), m_width);
    // If the contents were never built, m_current says nothing, so the button read at the start is
    // written back. The buttons can still be used here, as the QWidget destructor deletes them
    // later.
    const unsigned current = m_built ? (m_current ? m_current->CommandId() : 0u) : m_startButton;
    settings.WriteInt(kSection, QStringLiteral("CurSelBtnID"), int(current));
}

int COrvEdt_NavPanelView::RowOf(unsigned id) const
{
    for (int row = 0; row < kRows; ++row)
        if (kPaneRows[row].id == id)
            return row;
    return -1;
}

// Builds the buttons and the starting pane if needed, but does not make the pane asked for: the
// result is null for an unknown id and for a pane not yet chosen.
CNavPane* COrvEdt_NavPanelView::Pane(unsigned id)
{
    BuildContents();
    const int row = RowOf(id);
    return row < 0 ? nullptr : m_panes[size_t(row)].data();
}

CNavPaneTitleBar* COrvEdt_NavPanelView::Header(unsigned id)
{
    BuildContents();
    const int row = RowOf(id);
    return row < 0 ? nullptr : m_headers[size_t(row)].data();
}

CNavIconButton* COrvEdt_NavPanelView::Button(unsigned id)
{
    BuildContents();
    const int row = RowOf(id);
    return row < 0 ? nullptr : m_buttons[size_t(row)];
}

// Returns the existing pane or makes it together with its header; null for an unknown id. The
// caller decides whether it is shown.
CNavPane* COrvEdt_NavPanelView::CreatePane(unsigned id)
{
    const int row = RowOf(id);
    if (row < 0)
        return nullptr;
    if (m_panes[size_t(row)])
        return m_panes[size_t(row)];
    CNavPane* pane = nullptr;
    switch (id) {
    case kThumbnails: pane = new COrvEdt_NavPageThumbnView(m_context, false, this); break;
    case kBookmarks: pane = new COrvEdt_NavCatalogView(m_context, this); break;
    case kComments: pane = new COrvEdt_NavAnnotListView(m_context, this); break;
    case kAttachments: pane = new COrvEdt_NavAttachmentView(m_context, this); break;
    case kSearch: pane = new COrvEdt_NavSearchingView(m_context, this); break;
    case kLayers: pane = new COrvEdt_LayerView(m_context, this); break;
    default: return nullptr;
    }
    // Pane and header start hidden, so that a new pane does not appear over the current one before
    // ShowPaneById switches them.
    pane->hide();
    CNavPaneTitleBar* header = pane->CreateHeader(this);
    header->SetTitleFont(m_titleFont);
    header->SetTitle(NavText(kPaneRows[row].titleId));
    header->hide();
    // Both are stored before LayOutPanes, which finds them through these arrays, and
    // OnInitialUpdate comes last, so the pane first loads at its real size.
    m_panes[size_t(row)] = pane;
    m_headers[size_t(row)] = header;
    LayOutPanes();
    pane->OnInitialUpdate();
    return pane;
}

// Makes the pane if needed, shows it with its header and hides the others. In a collapsed panel
// everything stays hidden, but the pane has been made.
void COrvEdt_NavPanelView::ShowPaneById(unsigned id)
{
    BuildContents();
    CNavPane* shown = CreatePane(id);
    if (!shown)
        return;
    for (int row = 0; row < kRows; ++row) {
        const bool show = m_panes[size_t(row)] == shown;
        if (m_headers[size_t(row)])
            m_headers[size_t(row)]->setVisible(show && m_expanded);
        if (m_panes[size_t(row)])
            m_panes[size_t(row)]->setVisible(show && m_expanded);
    }
    // The checked button is saved, not the id shown, so the thumbnails shown by default do not
    // count as a choice.
    if (m_current)
        CAppSettings().WriteInt(kSection, QStringLiteral("CurSelBtnID"), int(m_current->CommandId()));
}

// Keeps at most one button checked; null unchecks the current one and leaves none.
void COrvEdt_NavPanelView::SetCurrentButton(CNavIconButton* button)
{
    if (m_current && m_current != button)
        m_current->setChecked(false);
    m_current = button;
    if (m_current)
        m_current->setChecked(true);
}

void COrvEdt_NavPanelView::OnButtonClicked(unsigned id)
{
    CNavIconButton* button = Button(id);
    if (!button)
        return;
    // Both conditions matter: after a drag has collapsed the panel its button is still the current
    // one, and a click on it must expand the panel again.
    if (button == m_current && m_expanded) {
        // The checked button of an expanded panel collapses it.
        m_current = nullptr;
        button->setChecked(false);
        RecalcLayout(0);
        return;
    }
    // The button is set first, because RecalcLayout picks the visible pane by m_current and would
    // show the previous pane for a moment.
    SetCurrentButton(button);
    RecalcLayout(1);
    ShowPaneById(id);
    // Opened to search: the keyboard goes to its search box.
    if (id == kSearch)
        if (auto* search = static_cast<COrvEdt_NavSearchingView*>(CreatePane(id)))
            search->SearchLine()->setFocus(Qt::OtherFocusReason);
}

int COrvEdt_NavPanelView::MaxWidth() const
{
    const QWidget* container = parentWidget();
    // The page view keeps its reserve, but the strip always fits. Without a container there is no
    // limit.
    return container ? std::max(kStripWidth, container->width() - kPageViewReserve) : INT_MAX;
}

void COrvEdt_NavPanelView::SetWidth(int width)
{
    // m_width keeps the width asked for and only the widget is clipped: asked for 400 where 300
    // fit, the panel is 300 wide and m_width stays 400.
    m_width = width;
    // The container lays the panel out and keeps the page view's share; until it does, the
    // panel already takes its new width so that its panes are laid out for it.
    resize(std::min(width, MaxWidth()), height());
    updateGeometry();
}

// Sets the expanded state, takes the width from the settings, shows or hides the panes already
// made, and saves the state. It makes no pane, so expanding to a new one needs ShowPaneById
// afterwards.
void COrvEdt_NavPanelView::RecalcLayout(int expand)
{
    m_expanded = expand != 0;
    if (m_expanded) {
        int width = CAppSettings().GetInt(kSection, QStringLiteral("Width"), kDefaultWidth);
        // A stored width below 60 is treated as unusable and replaced by the default.
        if (width < 60)
            width = kDefaultWidth;
        SetWidth(width);
    } else {
        SetWidth(kStripWidth);
    }
    for (int row = 0; row < kRows; ++row) {
        // With no button checked the thumbnails count as current, as in BuildContents. Before the
        // contents are built the arrays are empty, and the tests below skip every row.
        const bool current = m_current ? m_buttons[size_t(row)] == m_current : kPaneRows[row].id == kThumbnails;
        if (m_headers[size_t(row)])
            m_headers[size_t(row)]->setVisible(m_expanded && current);
        if (m_panes[size_t(row)])
            m_panes[size_t(row)]->setVisible(m_expanded && current);
    }
    CAppSettings().WriteInt(kSection, QStringLiteral("IsExpand"), m_expanded ? 1 : 0);
    update();
}

void COrvEdt_NavPanelView::ResizeBy(int change)
{
    int width = std::min(m_width + change, MaxWidth());
    // From a width of 300, a change of -200 gives 100, which is saved and used. A change of -220
    // gives 80, below the limit of 84, and collapses the panel; the saved width is left alone, so
    // the next expansion brings back the last one.
    if (width <= 60 + 24) {
        // Dragged down to the strip: collapsed, the current button stays checked.
        m_expanded = false;
        for (int row = 0; row < kRows; ++row) {
            if (m_headers[size_t(row)])
                m_headers[size_t(row)]->hide();
            if (m_panes[size_t(row)])
                m_panes[size_t(row)]->hide();
        }
        width = 60 + 20;
    } else {
        CAppSettings().WriteInt(kSection, QStringLiteral("Width"), width);
    }
    SetWidth(width);
    CAppSettings().WriteInt(kSection, QStringLiteral("IsExpand"), m_expanded ? 1 : 0);
}

void COrvEdt_NavPanelView::LayOutPanes()
{
    // The panes start right of the separator line that paintEvent draws at kStripWidth, and end
    // before the grip so that the mouse there reaches the panel itself.
    const int left = kStripWidth + 1;
    const int right = width() - kGripWidth;
    for (int row = 0; row < kRows; ++row) {
        CNavPaneTitleBar* header = m_headers[size_t(row)];
        if (!header)
            continue;
        // The header comes first, since its buttons wrap and its height depends on the width: one
        // row of buttons under a title line of 48 gives 48 + 28 + 12 = 88, and the pane starts at
        // 89. Hidden panes are laid out too, so they are ready when shown.
        const int headerHeight = header->Measure(std::max(0, right - left));
        header->setGeometry(left, 0, std::max(0, right - left), headerHeight);
        if (CNavPane* pane = m_panes[size_t(row)])
            pane->setGeometry(left, headerHeight + 1, std::max(0, right - left),
                              std::max(0, height() - headerHeight - 1));
    }
}

void COrvEdt_NavPanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutPanes();
}

void COrvEdt_NavPanelView::paintEvent(QPaintEvent* /*event*/)
{
    // The buttons and the pane follow the panel's first paint, a round of the event loop later.
    if (!m_built && !m_buildScheduled) {
        // Further paints can come before the timer fires; the flag keeps them from queueing a
        // second build.
        m_buildScheduled = true;
        // With the panel as the timer's context, the call is dropped if the panel is deleted
        // first.
        QTimer::singleShot(0, this, [this] { BuildContents(); });
    }
    QPainter painter(this);
    painter.fillRect(rect(), kPanelGround);
    painter.setPen(QColor(185, 185, 185));
    painter.drawLine(kStripWidth, 0, kStripWidth, height());
    if (m_expanded) {
        painter.setPen(QPen(QColor(223, 223, 223), 2));
        painter.drawLine(width() - 2, 0, width() - 2, height());
    }
}

void COrvEdt_NavPanelView::mousePressEvent(QMouseEvent* event)
{
    // Only the grip at the right edge of an expanded panel starts a drag. The hit test uses the
    // panel's own coordinates, while the start is kept in screen coordinates to measure the
    // distance on release.
    if (m_expanded && event->button() == Qt::LeftButton && event->position().x() >= width() - kGripWidth) {
        m_dragging = true;
        m_pressX = int(event->globalPosition().x());
        return;
    }
    QWidget::mousePressEvent(event);
}

void COrvEdt_NavPanelView::mouseMoveEvent(QMouseEvent* event)
{
    const bool onGrip = m_expanded && event->position().x() >= width() - kGripWidth;
    // The sizing cursor stays during a drag even when the mouse has left the grip.
    setCursor(onGrip || m_dragging ? Qt::SizeHorCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void COrvEdt_NavPanelView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        m_dragging = false;
        // The width changes only on release, by the whole distance: pressed at 500 and released at
        // 560, the panel grows by 60.
        ResizeBy(int(event->globalPosition().x()) - m_pressX);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

int COrvEdt_NavPanelView::AddBookmark(int pageIndex, const QString& title, float left, float top, float zoom)
{
    // The bookmarks pane is made when it does not exist yet, so the request is never lost.
    if (CNavIconButton* button = Button(kBookmarks))
        SetCurrentButton(button);
    // As with a click, the button is set before the layout, and ShowPaneById then makes the pane
    // that Pane only looks up.
    RecalcLayout(1);
    ShowPaneById(kBookmarks);
    auto* bookmarks = qobject_cast<COrvEdt_NavCatalogView*>(Pane(kBookmarks));
    return bookmarks ? bookmarks->AddBookmark(pageIndex, title, left, top, zoom) : 0;
}

// Reaches the comments pane only if it has been made; otherwise the notice is dropped. Pane may
// build the panel's contents here, ahead of the first paint.
void COrvEdt_NavPanelView::OnAnnotAdded(int pageIndex, IPD_Annot* annot)
{
    if (auto* comments = qobject_cast<COrvEdt_NavAnnotListView*>(Pane(kComments)))
        comments->AddAnnot(pageIndex, annot);
}

void COrvEdt_NavPanelView::OnAnnotRemoved(int pageIndex, IPD_Annot* annot)
{
    if (auto* comments = qobject_cast<COrvEdt_NavAnnotListView*>(Pane(kComments)))
        comments->RemoveAnnot(pageIndex, annot);
}

// Page and value are not used: the whole list is laid out again, whichever annotation changed.
void COrvEdt_NavPanelView::OnAnnotsChanged(int /*pageIndex*/, int /*value*/)
{
    if (auto* comments = qobject_cast<COrvEdt_NavAnnotListView*>(Pane(kComments)))
        comments->Relayout();
}
