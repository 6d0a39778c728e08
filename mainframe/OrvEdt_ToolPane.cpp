#include "mainframe/OrvEdt_ToolPane.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <optional>
#include <utility>

#include "contracts/CommandIds.h"
#include "contracts/IHost.h"
#include "mainframe/OrvEdt_Rebar.h"
#include "mainframe/ToolPaneTables.h"
#include "uikit/CommandRow.h"
#include "uikit/FindEdit.h"
#include "uikit/PdfIconPrefetch.h"
#include "uikit/UiEditElement.h"
#include "uikit/UiEditGroup.h"
#include "uikit/UiFindBoxElement.h"
#include "uikit/UiFindGroup.h"
#include "uikit/UiPageRangeElement.h"
#include "uikit/UiTabElement.h"

namespace {

const QColor kToolPaneGround(219, 218, 219);
constexpr UiColorRef kLabelColor = 0x333333;  // RGB(51,51,51)
constexpr UiColorRef kHoverBackground = 0xE3D5C3;  // RGB(195,213,227)
// Popup mode 6: shown on a click, and when the pointer enters the button while it is checked.
constexpr int kPopupOnHoverAndClick = CUiButton::kPopupOnClick | CUiButton::kPopupOnHoverWhenChecked;

int RightOf(const QRect& r)
{
    return r.x() + r.width();
}
int BottomOf(const QRect& r)
{
    return r.y() + r.height();
}
int CentreX(const QRect& r)
{
    return r.x() + r.width() / 2;
}

// The label and tab fonts: the interface font's family in the pane's fixed pixel sizes.
// The tabs' labels, and the smaller size they take in a window too narrow for them.
constexpr int kTabPixels = 17;
constexpr int kTightTabPixels = 15;
// What the eye needs between a selected tab's capsule and the label or button beside it to
// tell them apart.
constexpr int kCapsuleClearance = 6;

// The rows' fixed heights and places: the first row's groups at the top, a tab's sub-pane below.
constexpr int kRowTop = 4;
constexpr int kItemHeight = 48;
constexpr int kSubPaneGap = 12;
constexpr int kBottomMargin = 4;

QFont PaneFont(const QFont& base, int pixelSize, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The pictures the pane's groups load, at the sizes their builders give them (24 where it says
// so, the elements' default otherwise). One missing here is only rendered later, on its own.
// The first row and the edit tab are shown at the first paint; the other tabs' pictures are
// rendered when their tab is chosen (RenderPictures).
void AddIconRequests(std::vector<CPdfIconPrefetch::Request>* requests, const CCommandRow* rows, int count, int size)
{
    for (int i = 0; i < count; ++i)
        requests->push_back({CommandRowIconPath(rows[i]), size, size});
}

std::vector<CPdfIconPrefetch::Request> FirstRowIconRequests()
{
    std::vector<CPdfIconPrefetch::Request> requests;
    AddIconRequests(&requests, toolpane::kFileRows.data(), int(toolpane::kFileRows.size()), 24);
    AddIconRequests(&requests, toolpane::kEditRows.data(), int(toolpane::kEditRows.size()), 24);
    AddIconRequests(&requests, toolpane::kFindRows.data(), int(toolpane::kFindRows.size()), 24);
    return requests;
}

// How a tab's sub-pane is filled: its rows and their looks.
struct SubPaneRows {
    const CCommandRow* rows = nullptr;
    int count = 0;
    int iconSize = 0;
    UiColorRef hoverBackground = kNoColor;
    int popupFlags = 0;
};

template <typename Rows>
SubPaneRows RowsOf(const Rows& rows, int iconSize, UiColorRef hoverBackground, int popupFlags)
{
    return {rows.data(), int(rows.size()), iconSize, hoverBackground, popupFlags};
}

// None for a tab without a sub-pane.
std::optional<SubPaneRows> SubPaneRowsOf(unsigned tabCommand)
{
    switch (tabCommand) {
    case cmd::kTabEdit: return RowsOf(toolpane::kEditRows, 24, kHoverBackground, 0);
    case cmd::kTabComment: return RowsOf(toolpane::kCommentRows, 0, kHoverBackground, kPopupOnHoverAndClick);
    case cmd::kTabConvert: return RowsOf(toolpane::kConvertRows, 0, kNoColor, 0);
    case cmd::kTabPages: return RowsOf(toolpane::kPagesRows, 0, kNoColor, 0);
    case cmd::kTabProtect: return RowsOf(toolpane::kProtectRows, 0, kNoColor, 0);
    case cmd::kTabTools: return RowsOf(toolpane::kToolsRows, 0, kNoColor, 0);
    default: return std::nullopt;
    }
}

}  // namespace

COrvEdt_ToolPane::COrvEdt_ToolPane(IHost* host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_tabFont = PaneFont(font(), kTabPixels, QFont::Bold);
    m_labelFont = PaneFont(font(), 14, QFont::Normal);
    m_idleTimer.setInterval(kIdleUpdateMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &COrvEdt_ToolPane::OnIdleUpdateCmdUI);
    m_idleTimer.start();
}

COrvEdt_ToolPane::~COrvEdt_ToolPane() = default;

int COrvEdt_ToolPane::SettledHeight()
{
    const int firstRowBottom = kRowTop + kItemHeight;
    return std::max(firstRowBottom, firstRowBottom + kSubPaneGap + kItemHeight) + kBottomMargin;
}

void COrvEdt_ToolPane::SetRebar(COrvEdt_Rebar* rebar)
{
    m_rebar = rebar;
    if (m_rebar)
        m_rebar->SetPaneHeight(m_layoutHeight);
}

COrvEdt_ToolPane* COrvEdt_ToolPane::Built() const
{
    auto* pane = const_cast<COrvEdt_ToolPane*>(this);
    pane->EnsureGroups();
    return pane;
}

void COrvEdt_ToolPane::EnsureGroups()
{
    if (GroupsBuilt())
        return;
    {
        // The pictures of the first row and the edit tab on a few threads at once, rather than
        // one by one as the elements are made.
        const CPdfIconPrefetch prefetch(FirstRowIconRequests());
        BuildGroups();
    }
    ForEachElement([this](CUiButton* element) { element->SetCommandTarget(m_target); });
    if (width() > 0 && height() > 0)
        RecalcLayout();
    // The states of now, not those the idle timer would set a moment later.
    if (isVisible())
        OnIdleUpdateCmdUI();
    update();
}

void COrvEdt_ToolPane::BuildGroups()
{
    BuildFileGroup();
    BuildCategoryTabs();
    BuildFindGroup();
}

void COrvEdt_ToolPane::FillGroup(CUiEditGroup* group, const CCommandRow* rows, int count, const QFont* font,
                                 int iconSize, unsigned hoverBackground, bool highlights, int popupFlags)
{
    for (int i = 0; i < count; ++i) {
        const CCommandRow& row = rows[i];
        CUiEditElement* element = nullptr;
        if (row.command == cmd::kPageRangeBox)
            element = new CUiPageRangeElement;
        else
            element = new CUiEditElement;
        element->SetFont(font);
        // A hidden sub-pane's pictures are rendered when its tab is first chosen.
        element->SetIconsDeferred(group->IsVisible() ? 0 : 1);
        if (iconSize > 0)
            element->SetIconSize(iconSize, iconSize);
        if (hoverBackground != kNoColor)
            element->SetHoverBkColor(hoverBackground);
        if (highlights)
            element->SetEditFlags(1, 1);
        element->Init(CommandRowLabel(row), CommandRowTooltip(row), QRect(), this, nullptr, CommandRowIconPath(row),
                      static_cast<int>(row.command));
        if (row.command == cmd::kSeparator)
            element->SetSeparator(1);
        bool arrow = false;
        if (const int menu = toolpane::MenuOfRow(row.command, &arrow)) {
            element->SetMenuId(menu);
            element->SetDropDownArrow(arrow ? 1 : 0);
        }
        if (popupFlags)
            element->SetPopup(nullptr, popupFlags);
        group->Add(element);
    }
}

void COrvEdt_ToolPane::BuildFileGroup()
{
    m_fileGroup = std::make_unique<CUiEditGroup>(this, CUiElementGroup::kRow);
    m_fileGroup->SetFixedItemSize(48, kItemHeight);
    FillGroup(m_fileGroup.get(), toolpane::kFileRows.data(), int(toolpane::kFileRows.size()), &m_labelFont, 24,
              kHoverBackground, true, 0);
    for (int i = 0; i < m_fileGroup->GetCount(); ++i)
        m_fileGroup->GetAt(i)->SetTextColor(kLabelColor);
}

void COrvEdt_ToolPane::BuildCategoryTabs()
{
    m_tabGroup = std::make_unique<CUiEditGroup>(this, CUiElementGroup::kRow);
    m_tabGroup->SetFixedItemSize(60, kItemHeight);
    m_tabGroup->SetSpacing(32);
    for (const CCommandRow& row : toolpane::kTabRows) {
        auto* tab = new CUiTabElement;
        tab->SetFont(&m_tabFont);
        tab->SetHoverTextColor(0x000000);
        tab->SetTextColor(kLabelColor);
        tab->Init(CommandRowLabel(row), QString(), QRect(), this, nullptr, QString(), static_cast<int>(row.command));
        m_tabGroup->Add(tab);
        if (!SubPaneRowsOf(row.command))
            continue;
        // Every tab has its sub-pane from the start (a tab's looks follow it); only the edit
        // tab's, shown first, is filled before the first paint (FillSubPanes does the others).
        auto* subPane = new CUiEditGroup(this, CUiElementGroup::kRow);
        subPane->SetFixedItemSize(48, kItemHeight);
        tab->SetSubPane(subPane);
        subPane->SetVisible(row.command == cmd::kTabEdit ? 1 : 0);
        if (row.command == cmd::kTabEdit) {
            FillSubPane(subPane, row.command);
            SelectTab(tab);
        }
    }
}

void COrvEdt_ToolPane::FillSubPane(CUiEditGroup* pane, unsigned tabCommand)
{
    const std::optional<SubPaneRows> rows = SubPaneRowsOf(tabCommand);
    if (!rows)
        return;
    FillGroup(pane, rows->rows, rows->count, &m_labelFont, rows->iconSize, rows->hoverBackground, true,
              rows->popupFlags);
    if (tabCommand == cmd::kTabProtect)
        if (CUiButton* sign = pane->FindById(static_cast<int>(cmd::kToolPlaceSign)))
            sign->SetPopup(nullptr, kPopupOnHoverAndClick);
    // The new elements (and the boxes' windows) take the shown or hidden state of their pane.
    pane->SetVisible(pane->IsVisible());
}

void COrvEdt_ToolPane::FillSubPanes()
{
    if (m_subPanesFilled)
        return;
    EnsureGroups();
    m_subPanesFilled = true;
    std::vector<std::pair<CUiEditGroup*, unsigned>> empty;
    for (int i = 0; m_tabGroup && i < m_tabGroup->GetCount(); ++i) {
        auto* tab = static_cast<CUiEditElement*>(m_tabGroup->GetAt(i));
        if (tab->GetSubPane() && tab->GetSubPane()->GetCount() == 0)
            empty.emplace_back(tab->GetSubPane(), static_cast<unsigned>(tab->GetCommandId()));
    }
    for (const auto& [pane, command] : empty) {
        FillSubPane(pane, command);
        for (int i = 0; i < pane->GetCount(); ++i) {
            pane->GetAt(i)->SetCommandTarget(m_target);
            // The states of now, as the idle update would set them.
            pane->GetAt(i)->UpdateCmdUI();
        }
    }
    if (CUiPageRangeElement* box = RangeBox(); box && !m_pendingRange.isEmpty())
        box->SetRangeText(m_pendingRange);
    m_pendingRange.clear();
    if (width() > 0 && height() > 0)
        RecalcLayout();
    update();
}

void COrvEdt_ToolPane::BuildFindGroup()
{
    m_findGroup = std::make_unique<CUiFindGroup>(this, CUiElementGroup::kRow);
    m_findGroup->SetFindBoxId(static_cast<int>(cmd::kFindBox));
    CUiFindBoxElement* box = nullptr;
    CUiEditElement* clear = nullptr;
    for (const CCommandRow& row : toolpane::kFindRows) {
        CUiEditElement* element = nullptr;
        if (row.command == cmd::kFindBox)
            element = box = new CUiFindBoxElement;
        else
            element = new CUiEditElement;
        element->SetFont(&m_labelFont);
        element->SetIconSize(24, 24);
        element->Init(QString(), QString(), QRect(), this, nullptr, CommandRowIconPath(row),
                      static_cast<int>(row.command));
        if (row.command == cmd::kFindClose) {
            clear = element;
            element->SetVisible(0);
        }
        m_findGroup->Add(element);
    }
    if (box && clear)
        box->SetClearButton(clear);
}

void COrvEdt_ToolPane::ForEachElement(const std::function<void(CUiButton*)>& visit) const
{
    for (CUiEditGroup* group : {static_cast<CUiEditGroup*>(m_fileGroup.get()), m_tabGroup.get(),
                                static_cast<CUiEditGroup*>(m_findGroup.get())}) {
        for (int i = 0; group && i < group->GetCount(); ++i)
            visit(group->GetAt(i));
    }
    for (CUiEditGroup* pane : SubPanes())
        for (int i = 0; i < pane->GetCount(); ++i)
            visit(pane->GetAt(i));
}

std::vector<CUiEditGroup*> COrvEdt_ToolPane::SubPanes() const
{
    std::vector<CUiEditGroup*> panes;
    for (int i = 0; m_tabGroup && i < m_tabGroup->GetCount(); ++i)
        if (auto* tab = static_cast<CUiEditElement*>(m_tabGroup->GetAt(i)); tab->GetSubPane())
            panes.push_back(tab->GetSubPane());
    return panes;
}

void COrvEdt_ToolPane::SetCommandTarget(QWidget* window)
{
    m_target = window;
    ForEachElement([window](CUiButton* element) { element->SetCommandTarget(window); });
}

CUiTabElement* COrvEdt_ToolPane::FindTab(unsigned commandId) const
{
    Built();
    return m_tabGroup ? static_cast<CUiTabElement*>(m_tabGroup->FindById(static_cast<int>(commandId))) : nullptr;
}

void COrvEdt_ToolPane::SelectTab(CUiTabElement* tab)
{
    if (!tab)
        return;
    if (tab->GetSubPane() && tab->GetSubPane()->GetCount() == 0)
        FillSubPanes();
    if (m_selectedTab && m_selectedTab != tab) {
        m_selectedTab->SetChecked(0);
        if (CUiEditGroup* pane = m_selectedTab->GetSubPane()) {
            pane->SetVisible(0);
            // Out of sight its pictures are only memory; showing it again renders them anew.
            for (int i = 0; i < pane->GetCount(); ++i)
                pane->GetAt(i)->ReleaseStateIcons();
        }
    }
    tab->SetChecked(1);
    m_selectedTab = tab;
    if (CUiEditGroup* pane = tab->GetSubPane()) {
        const bool sizesChanged = RenderPictures(pane);
        pane->SetVisible(1);
        if (sizesChanged && width() > 0 && height() > 0)
            RecalcLayout();
    }
    update();
}

bool COrvEdt_ToolPane::RenderPictures(CUiEditGroup* pane)
{
    std::vector<CPdfIconPrefetch::Request> requests;
    for (int i = 0; i < pane->GetCount(); ++i) {
        const CUiButton* element = pane->GetAt(i);
        if (!element->HoldsStateIcons())
            requests.push_back({element->IconFile(), element->IconFileSize().width(), element->IconFileSize().height()});
    }
    if (requests.empty())
        return false;
    // A dozen or so pictures on a few threads at once, rather than one by one at the first paint.
    const CPdfIconPrefetch prefetch(requests);
    bool sizesChanged = false;
    for (int i = 0; i < pane->GetCount(); ++i) {
        CUiButton* element = pane->GetAt(i);
        int beforeWidth = 0, beforeHeight = 0, afterWidth = 0, afterHeight = 0;
        element->GetIconSize(&beforeWidth, &beforeHeight);
        element->EnsureStateIcons();
        element->GetIconSize(&afterWidth, &afterHeight);
        // A file that no longer loads leaves its element without a picture, and narrower.
        sizesChanged = sizesChanged || beforeWidth != afterWidth || beforeHeight != afterHeight;
    }
    return sizesChanged;
}

int COrvEdt_ToolPane::TabCapsuleSpacing() const
{
    int spacing = 0;
    for (int i = 0; m_tabGroup && i < m_tabGroup->GetCount(); ++i)
        spacing = std::max(spacing, static_cast<CUiTabElement*>(m_tabGroup->GetAt(i))->CapsuleSpacing());
    return spacing + kCapsuleClearance;
}

QRect COrvEdt_ToolPane::TabsPainted() const
{
    QRect painted = m_tabGroup->GetRect();
    for (int i = 0; i < m_tabGroup->GetCount(); ++i) {
        CUiButton* tab = m_tabGroup->GetAt(i);
        if (!tab->IsVisible() || !tab->IsTextShown())
            continue;
        int w = 0, h = 0;
        tab->MeasureText(&w, &h);
        painted |= CUiTabElement::PaintedBounds(tab->GetRect(), w, h);
    }
    return painted;
}

int COrvEdt_ToolPane::TabsPaintedLeft() const
{
    return TabsPainted().left();
}

int COrvEdt_ToolPane::TabsPaintedRight() const
{
    return TabsPainted().right() + 1;
}

void COrvEdt_ToolPane::PlaceFirstRow(int left, int spacing, int gap)
{
    int x = left;
    for (CUiEditGroup* group : {static_cast<CUiEditGroup*>(m_fileGroup.get()), m_tabGroup.get(),
                                static_cast<CUiEditGroup*>(m_findGroup.get())}) {
        if (!group)
            continue;
        if (group != m_findGroup.get())
            group->SetVisible(1);
        group->SetShowText(1, 0);
        // The tight pass narrows the file buttons' cells, leaving the room to the tabs' labels.
        if (group == m_fileGroup.get())
            group->SetFixedItemSize(spacing > 2 ? 48 : 40, kItemHeight);
        // Tabs never come so close that the selected one's capsule covers a neighbour's label.
        if (group == m_tabGroup.get())
            group->SetSpacing(spacing > 2 ? 32 : std::max(spacing, TabCapsuleSpacing()));
        else
            group->SetSpacing(spacing);
        group->SetPosition(QPoint(x, kRowTop), 1);
        // The first tab's capsule keeps clear of the file buttons before it.
        if (group == m_tabGroup.get() && TabsPaintedLeft() < x + kCapsuleClearance)
            group->Offset(x + kCapsuleClearance - TabsPaintedLeft(), 0);
        if (group == m_findGroup.get() && m_tabGroup && m_tabGroup->GetRect().height() > group->GetRect().height())
            group->Offset(0, (m_tabGroup->GetRect().height() - group->GetRect().height()) / 2);
        x = (group == m_tabGroup.get() ? TabsPaintedRight() : RightOf(group->GetRect())) + gap;
    }
}

void COrvEdt_ToolPane::PlaceFindGroupInSecondRow(int limit, int rowTop, int leftmost)
{
    const QRect find = m_findGroup->GetRect();
    m_findGroup->Offset(limit - RightOf(find), rowTop + (kItemHeight - find.height()) / 2 - find.y());
    const int findLeft = m_findGroup->GetRect().x() - kCapsuleClearance;
    CUiEditGroup* tools = m_selectedTab ? m_selectedTab->GetSubPane() : nullptr;
    if (tools && RightOf(tools->GetRect()) > findLeft)
        tools->Offset(std::max(findLeft - RightOf(tools->GetRect()), leftmost - tools->GetRect().x()), 0);
    if (tools && RightOf(tools->GetRect()) > findLeft)
        m_findGroup->SetVisible(0);
}

void COrvEdt_ToolPane::RecalcLayout()
{
    const QRect client = rect();
    if (!m_fileGroup || !m_tabGroup || !m_findGroup)
        return;
    // The find group takes part in the width tests while it is shown again below.
    m_findGroup->SetVisible(1);
    if (QWidget* edit = GetFindEditWindow()) {
        QString text;
        GetFindText(&text);
        if (CUiButton* clear = m_findGroup->FindById(static_cast<int>(cmd::kFindClose)))
            clear->SetVisible(static_cast<QLineEdit*>(edit)->text().isEmpty() ? 0 : 1);
    }
    int margin = 8, gap = 4;
    m_tabFont.setPixelSize(kTabPixels);
    PlaceFirstRow(margin, 4, gap);
    const int limit = client.width() - 4;
    // A row too wide first sets the tabs' labels smaller, then packs the row tighter; only then
    // does the find box go (Ctrl+F still finds), and the tabs' labels go last, when even so the
    // tabs alone do not fit, since a tab without its label shows nothing.
    if (RightOf(m_findGroup->GetRect()) > limit) {
        m_tabFont.setPixelSize(kTightTabPixels);
        PlaceFirstRow(margin, 4, gap);
    }
    if (RightOf(m_findGroup->GetRect()) > limit) {
        margin = 2;
        gap = 2;
        PlaceFirstRow(margin, 2, gap);
        if (RightOf(m_tabGroup->GetRect()) > limit) {
            const int before = m_tabGroup->GetRect().width();
            m_tabGroup->SetShowText(0, 1);
            m_findGroup->Offset(m_tabGroup->GetRect().width() - before, 0);
        }
    }
    // The file-menu button is as wide as its label needs.
    if (CUiButton* fileButton = m_fileGroup->GetAt(0)) {
        int cx = 0, cy = 0;
        fileButton->Measure(&cx, &cy, 1);
        const QRect r = fileButton->GetRect();
        if (cx > r.width()) {
            const int grow = cx - r.width() + 4;
            fileButton->SetRect(r.adjusted(0, 0, grow, 0));
            for (int i = 1; i < m_fileGroup->GetCount(); ++i)
                m_fileGroup->GetAt(i)->SetRect(m_fileGroup->GetAt(i)->GetRect().translated(grow, 0));
            m_fileGroup->SetRect(m_fileGroup->GetRect().adjusted(0, 0, grow, 0), 1);
        }
    }
    if (RightOf(m_findGroup->GetRect()) <= limit) {
        const int free = limit - RightOf(m_findGroup->GetRect());
        if (free > 0) {
            m_findGroup->Offset(free, 0);
            m_tabGroup->Offset(free, 0);
        }
        const QRect tabs = m_tabGroup->GetRect();
        if (CentreX(tabs) > CentreX(client)) {
            const int shift = std::max(CentreX(client) - CentreX(tabs),
                                       RightOf(m_fileGroup->GetRect()) + kCapsuleClearance - TabsPaintedLeft());
            m_tabGroup->Offset(shift, 0);
        }
    }
    int layoutHeight = BottomOf(m_fileGroup->GetRect()) + kBottomMargin;
    const int y0 = BottomOf(m_fileGroup->GetRect()) + kSubPaneGap;
    const int x0 = margin + 96 + 2 * gap;
    for (CUiEditGroup* pane : SubPanes()) {
        pane->SetShowText(1, 0);
        pane->SetSpacing(12);
        pane->SetPosition(QPoint(x0, y0), 1);
        layoutHeight = std::max(layoutHeight, BottomOf(pane->GetRect()) + kBottomMargin);
        if (RightOf(pane->GetRect()) > client.width())
            pane->SetShowText(0, 1);
        pane->Offset(CentreX(m_tabGroup->GetRect()) - CentreX(pane->GetRect()), 0);
        // Centred under tabs that sit right of the middle, a wide sub-pane would leave the pane.
        if (RightOf(pane->GetRect()) > client.width())
            pane->Offset(client.width() - RightOf(pane->GetRect()), 0);
        if (pane->GetRect().x() <= x0)
            pane->Offset(x0 - pane->GetRect().x(), 0);
    }
    if (m_findGroup->GetRect().x() - TabsPaintedRight() >= 24)
        m_findGroup->Offset(-24, 0);
    // A find group that would cover the tabs (or the selected one's capsule) moves to the right
    // end of the second row, beside the selected tab's tools (which give way to the left as far
    // as they can); only where even there it would cover them is it left out.
    if (m_findGroup->GetRect().x() < TabsPaintedRight() || RightOf(m_findGroup->GetRect()) > limit)
        PlaceFindGroupInSecondRow(limit, y0, x0);
    // Elements that live in windows of their own (the boxes' edits) follow their sub-pane.
    for (CUiEditGroup* pane : SubPanes())
        pane->SetVisible(m_selectedTab && pane == m_selectedTab->GetSubPane() ? 1 : 0);
    m_layoutHeight = layoutHeight;
    if (m_rebar)
        m_rebar->SetPaneHeight(m_layoutHeight);
    update();
}

void COrvEdt_ToolPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() > 0 && height() > 0)
        RecalcLayout();
}

void COrvEdt_ToolPane::paintEvent(QPaintEvent* /*event*/)
{
    EnsureGroups();
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, Qt::black);
    {
        // The light panel with rounded top corners over the upper half, a plain rectangle below.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        path.addRoundedRect(QRectF(client.left() - 1, client.top() - 1, client.width() + 1, client.height() / 2), 16,
                            16);
        painter.fillPath(path, kToolPaneGround);
        painter.restore();
        painter.fillRect(
            QRect(client.left(), client.height() - client.height() / 2 - 12, client.width(), client.height() / 2 + 12),
            kToolPaneGround);
    }
    const QRect tab = m_activeTabSpan ? m_activeTabSpan() : QRect();
    if (!tab.isEmpty())
        painter.fillRect(QRect(tab.left() - 8, 0, tab.width() + 1, 4), kToolPaneGround);
    for (CUiEditGroup* group : {static_cast<CUiEditGroup*>(m_fileGroup.get()), m_tabGroup.get(),
                                static_cast<CUiEditGroup*>(m_findGroup.get())}) {
        if (!group)
            continue;
        group->Paint(painter);
        for (int i = 0; i < group->GetCount(); ++i) {
            auto* element = static_cast<CUiEditElement*>(group->GetAt(i));
            if (CUiEditGroup* pane = group == m_tabGroup.get() ? element->GetSubPane() : nullptr)
                if (pane->IsVisible())
                    pane->Paint(painter);
        }
    }
}

CUiButton* COrvEdt_ToolPane::HitTest(const QPoint& point) const
{
    Built();
    for (CUiEditGroup* group : {static_cast<CUiEditGroup*>(m_fileGroup.get()), m_tabGroup.get(),
                                static_cast<CUiEditGroup*>(m_findGroup.get())}) {
        if (!group || !group->IsVisible())
            continue;
        CUiButton* element = group->HitTest(point);
        if (element && element->IsVisible())
            return element;
    }
    for (CUiEditGroup* pane : SubPanes()) {
        if (pane->IsVisible()) {
            CUiButton* element = pane->HitTest(point);
            return element && element->IsVisible() ? element : nullptr;
        }
    }
    return nullptr;
}

CUiButton* COrvEdt_ToolPane::FindSubPaneElement(unsigned commandId) const
{
    Built();
    for (CUiEditGroup* pane : SubPanes())
        if (CUiButton* element = pane->FindById(static_cast<int>(commandId)))
            return element;
    if (m_subPanesFilled)
        return nullptr;
    // A command that looks for its element finds it before the other tabs are filled too;
    // filling them is the pane's own cache, so the lookup stays a const one to its callers.
    const_cast<COrvEdt_ToolPane*>(this)->FillSubPanes();
    return FindSubPaneElement(commandId);
}

CUiButton* COrvEdt_ToolPane::FindElement(unsigned commandId) const
{
    Built();
    for (CUiEditGroup* group : {static_cast<CUiEditGroup*>(m_fileGroup.get()), m_tabGroup.get(),
                                static_cast<CUiEditGroup*>(m_findGroup.get())})
        if (CUiButton* element = group ? group->FindById(static_cast<int>(commandId)) : nullptr)
            return element;
    return FindSubPaneElement(commandId);
}

void COrvEdt_ToolPane::GetElementScreenRect(unsigned commandId, QRect* rect) const
{
    if (CUiButton* element = FindSubPaneElement(commandId))
        *rect = QRect(mapToGlobal(element->GetRect().topLeft()), element->GetRect().size());
}

void COrvEdt_ToolPane::SetCommandPopup(unsigned commandId, QWidget* popup)
{
    CUiButton* element = FindSubPaneElement(commandId);
    if (!element)
        return;
    // The element keeps the popup mode its builder gave it.
    element->SetPopup(popup, element->GetPopupFlags());
}

void COrvEdt_ToolPane::ResetToolButton(unsigned commandId)
{
    CUiButton* element = FindSubPaneElement(commandId);
    if (!element)
        return;
    element->SetChecked(0);
    if (m_host)
        m_host->SetCurrentTool("Hand", 1);
    update();
}

CUiFindBoxElement* COrvEdt_ToolPane::FindBox() const
{
    Built();
    return m_findGroup ? static_cast<CUiFindBoxElement*>(m_findGroup->FindById(static_cast<int>(cmd::kFindBox)))
                       : nullptr;
}

CUiPageRangeElement* COrvEdt_ToolPane::RangeBox() const
{
    CUiTabElement* pages = FindTab(cmd::kTabPages);
    CUiEditGroup* pane = pages ? pages->GetSubPane() : nullptr;
    return pane ? static_cast<CUiPageRangeElement*>(pane->FindById(static_cast<int>(cmd::kPageRangeBox))) : nullptr;
}

QWidget* COrvEdt_ToolPane::GetFindEditWindow() const
{
    CUiFindBoxElement* box = FindBox();
    return box ? box->GetEditWindow() : nullptr;
}

void COrvEdt_ToolPane::GetFindText(QString* text) const
{
    if (CUiFindBoxElement* box = FindBox())
        box->GetText(text);
    else
        text->clear();
}

void COrvEdt_ToolPane::SetFindText(const QString& text)
{
    if (CUiFindBoxElement* box = FindBox())
        box->SetText(text, true);
}

void COrvEdt_ToolPane::GetPageRangeText(QString* text) const
{
    if (!m_subPanesFilled) {
        // As the box would give back the text it was given.
        *text = CUiPageRangeElement::NormaliseRange(CUiPageRangeElement::ShownRange(m_pendingRange));
        return;
    }
    if (CUiPageRangeElement* box = RangeBox())
        box->GetRangeText(text);
}

void COrvEdt_ToolPane::SetPageRangeText(const QString& text)
{
    // The thumbnails send their choice from the first page on: kept until the pages tab is
    // filled rather than filling every tab before the first paint.
    if (!m_subPanesFilled) {
        m_pendingRange = text;
        return;
    }
    if (CUiPageRangeElement* box = RangeBox())
        box->SetRangeText(text);
}

void COrvEdt_ToolPane::OnIdleUpdateCmdUI()
{
    bool changed = false;
    ForEachElement([&changed](CUiButton* element) {
        // Which category tab is chosen is the pane's own state, not a command's, and the tabs
        // are always offered: the update rules would only take the choice away.
        if (dynamic_cast<CUiTabElement*>(element))
            return;
        const int disabled = element->IsDisabled(), checked = element->IsChecked();
        element->UpdateCmdUI();
        changed = changed || disabled != element->IsDisabled() || checked != element->IsChecked();
    });
    if (changed)
        update();
}

void COrvEdt_ToolPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first paint shows the states of now, not those the idle timer would set a moment later.
    OnIdleUpdateCmdUI();
}

bool COrvEdt_ToolPane::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        CUiButton* element = HitTest(help->pos());
        if (element && !element->GetTooltip().isEmpty())
            QToolTip::showText(help->globalPos(), element->GetTooltip(), this, element->GetRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void COrvEdt_ToolPane::SetHovered(CUiButton* element)
{
    if (element == m_hovered)
        return;
    if (m_hovered)
        m_hovered->OnMouseLeave();
    m_hovered = element;
    if (m_hovered)
        m_hovered->OnMouseEnter();
}

void COrvEdt_ToolPane::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    setCursor(Qt::ArrowCursor);
    SetHovered(HitTest(event->position().toPoint()));
}

void COrvEdt_ToolPane::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    SetHovered(nullptr);
}

void COrvEdt_ToolPane::mousePressEvent(QMouseEvent* event)
{
    CUiButton* element = event->button() == Qt::LeftButton ? HitTest(event->position().toPoint()) : nullptr;
    if (!element) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (element != m_selectedTab)
        element->OnLButtonDown(0);
    update();
}

void COrvEdt_ToolPane::mouseReleaseEvent(QMouseEvent* event)
{
    CUiButton* element = event->button() == Qt::LeftButton ? HitTest(event->position().toPoint()) : nullptr;
    if (!element) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    auto* tab = m_tabGroup && m_tabGroup->FindById(element->GetCommandId()) == element
        ? static_cast<CUiTabElement*>(element)
        : nullptr;
    if (tab && tab->GetSubPane()) {
        if (tab == m_selectedTab)
            return;
        // The tab's command first (the view switches its mode), then the sub-pane shows.
        tab->OnLButtonUp(0);
        SelectTab(tab);
    } else {
        element->OnLButtonUp(0);
    }
    update();
}
