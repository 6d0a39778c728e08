/*
 * Runs the window's drawn caption: it places and paints the logo, the start-page tab, the document
 * tabs and the buttons, and turns mouse input into commands, window state changes and window
 * drags. BuildTitleBar makes the elements; until then layout, painting and hit tests find no
 * groups and pass over them. LayoutTitleBar works from both ends inward and leaves the rest to the
 * tab bar. A held layout is only noted, and the first lookup or paint carries it out. A left press
 * may arm a drag, which begins once the pointer has moved far enough.
 */
#include "mainframe/TitleBar.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWindow>

#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBarTabButton.h"
#include "uikit/PdfIcon.h"
#include "uikit/PdfIconPrefetch.h"
#include "uikit/SkinImageCache.h"
#include "uikit/UiElementGroup.h"
#include "uikit/WindowEdges.h"

namespace {

constexpr int kCaption = CMainFrame::kCaptionHeight;
// The top edge of the caption sizes the window within this many pixels.
constexpr int kTopSizingEdge = 4;
constexpr int kCornerGrab = 12;
// The red byte is the lowest: 0x58 is 88, 0xF6 is 246, 0xB1 is 177.
constexpr UiColorRef kAccountText = 0xB1F658;  // RGB(88,246,177)
constexpr UiColorRef kDisabledText = 0x706A6A;

QString Text(unsigned id)
{
    return LoadLangString("OrvendPDF", id);
}

// One past the last pixel, unlike QRect::right(): x 24 and width 32 give 56, not 55. The spacing
// sums below count on that.
int RightOf(const QRect& r)
{
    return r.x() + r.width();
}

}  // namespace

CTitleBar::CTitleBar(CMainFrame* frame) : QWidget(frame), m_frame(frame)
{
    setMouseTracking(true);
    // Qt does not clear the widget before a paint, so PaintBackground has to come first in
    // paintEvent and cover what was there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_idleTimer.setInterval(500);
    connect(&m_idleTimer, &QTimer::timeout, this, &CTitleBar::UpdateElements);
    // The timer runs before the elements exist; UpdateElements skips groups that are still null.
    m_idleTimer.start();
}

// Defined here because the owned groups and the tab bar must be complete types where their
// unique_ptrs destroy them.
CTitleBar::~CTitleBar() = default;

void CTitleBar::BuildTitleBar()
{
    // Both fonts are sized before any element is made, as the elements and the tab bar are handed
    // pointers to these members.
    m_titleFont = font();
    m_titleFont.setPixelSize(16);
    m_buttonFont = font();
    m_buttonFont.setPixelSize(14);

    // The buttons' pictures on a few threads at once (the sizes given below).
    const CPdfIconPrefetch prefetch({{SkinPath(QStringLiteral("TitleBar\\login.pdf")), 24, 24},
                                     {SkinPath(QStringLiteral("TitleBar\\settings.pdf")), 24, 24},
                                     {SkinPath(QStringLiteral("TitleBar\\min.pdf")), 32, 32},
                                     {SkinPath(QStringLiteral("TitleBar\\max.pdf")), 32, 32},
                                     {SkinPath(QStringLiteral("TitleBar\\close.pdf")), 32, 32}});
    m_tabBar = std::make_unique<CDocTabBar>(m_frame, this, &m_titleFont);
    m_tabBar->LoadIcons();
    m_logo = LoadPdfIconBitmap(SkinPath(QStringLiteral("TitleBar\\logo.pdf")), 0, 32, 32);
    // Without a logo the rectangle has no width, and the start-page tab moves left: it begins at
    // 24 + 0 + 6 = 30 instead of 62 for a logo 32 wide.
    m_logoRect = QRect(24, 8, m_logo.isNull() ? 0 : m_logo.width(), m_logo.isNull() ? 0 : m_logo.height());

    m_leftGroup = std::make_unique<CUiElementGroup>(this, CUiElementGroup::kRow);
    m_leftGroup->SetSpacing(0);
    auto* start = new CTitleBarTabButton;
    start->SetFont(&m_titleFont);
    start->SetTextColor(0xFFFFFF);
    start->SetHoverTextColor(0xCACACA);
    start->SetPressedTextColor(0x161616);
    start->SetBkColor(0xDBDADB);
    start->SetGap(12);
    start->Init(Text(33024), QString(), QRect(), this, m_frame, QString(), static_cast<int>(cmd::kStartPage));
    // The start page counts as showing from the beginning. While checked, the tab gets no hover
    // look from SetHovered.
    start->SetChecked(1);
    m_leftGroup->Add(start);

    m_rightGroup = std::make_unique<CUiElementGroup>(this, CUiElementGroup::kRow);
    m_rightGroup->SetSpacing(8);
    const struct {
        unsigned command;
        unsigned text;
        unsigned tooltip;
        const char* icon;
    } rightButtons[] = {
        {cmd::kAccount, 33081, 33080, "TitleBar\\login.pdf"},
        {cmd::kSettingsMenu, 0, 34361, "TitleBar\\settings.pdf"},
    };
    // A text id of 0 means no caption: the settings button has just its picture and its tooltip.
    for (const auto& entry : rightButtons) {
        auto* button = new CUiButton;
        button->SetFont(&m_buttonFont);
        button->SetTextColor(kAccountText);
        button->SetHoverTextColor(kAccountText);
        button->SetIconSize(24, 24);
        button->Init(entry.text ? Text(entry.text) : QString(), Text(entry.tooltip), QRect(), this, m_frame,
                     SkinPath(QString::fromLatin1(entry.icon)), static_cast<int>(entry.command));
        m_rightGroup->Add(button);
    }

    m_windowButtons = std::make_unique<CUiElementGroup>(this, CUiElementGroup::kRow);
    m_windowButtons->SetSpacing(18);
    const struct {
        unsigned command;
        unsigned tooltip;
        const char* icon;
    } windowButtons[] = {
        {cmd::kMinimize, 33082, "TitleBar\\min.pdf"},
        {cmd::kMaximize, 33083, "TitleBar\\max.pdf"},
        {cmd::kCloseWindow, 33084, "TitleBar\\close.pdf"},
    };
    for (const auto& entry : windowButtons) {
        auto* button = new CUiButton;
        button->SetIconSize(32, 32);
        button->Init(QString(), Text(entry.tooltip), QRect(), this, m_frame, SkinPath(QString::fromLatin1(entry.icon)),
                     static_cast<int>(entry.command));
        m_windowButtons->Add(button);
    }
    m_separatorIcon = LoadPdfIconBitmap(SkinPath(QStringLiteral("TitleBar\\sep.pdf")), 0, 24, 24);
}

void CTitleBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutTitleBar();
}

// Needs the window buttons in their final place, since it measures from them. The group is laid
// out at the origin, then shifted so that it ends 24 pixels before the buttons, with its centre 2
// pixels below theirs. For buttons at y 10 and 32 high that centre is 10 + 16 + 2 = 28, so a group
// 24 high moves down by 28 - 12 = 16.
void CTitleBar::PlaceRightGroup()
{
    if (!m_rightGroup || !m_windowButtons)
        return;
    m_rightGroup->SetPosition(QPoint(0, 0), 1);
    const QRect buttons = m_windowButtons->GetRect();
    const QRect right = m_rightGroup->GetRect();
    const int centre = buttons.y() + buttons.height() / 2 + 2;
    m_rightGroup->Offset(buttons.x() - 24 - RightOf(right), centre - (right.y() + right.height() / 2));
    // Two pixels off the top and the bottom of the group and of each element.
    for (int i = 0; i < m_rightGroup->GetCount(); ++i) {
        CUiButton* element = m_rightGroup->GetAt(i);
        element->SetRect(element->GetRect().adjusted(0, 2, 0, -2));
    }
    m_rightGroup->SetRect(m_rightGroup->GetRect().adjusted(0, 2, 0, -2), 0);
}

// Lets const lookups carry out a postponed layout first, so the rectangles they see are current.
// The cast is confined to this place.
CTitleBar* CTitleBar::LaidOut() const
{
    auto* bar = const_cast<CTitleBar*>(this);
    bar->ReleaseLayout();
    return bar;
}

void CTitleBar::ReleaseLayout()
{
    if (!m_layoutHeld)
        return;
    // The hold must be cleared before the call: with it still set, LayoutTitleBar would just note
    // the request again and place nothing.
    m_layoutHeld = false;
    if (m_layoutPending)
        LayoutTitleBar();
    m_layoutPending = false;
}

// The order matters: the window buttons hang on the right edge, the right group on the window
// buttons, and the tab bar fills what the left and right groups leave. While the layout is held,
// any number of requests come down to one later run.
void CTitleBar::LayoutTitleBar()
{
    if (m_layoutHeld) {
        m_layoutPending = true;
        return;
    }
    const int w = width();
    if (w <= 0 || !m_leftGroup)
        return;
    m_leftGroup->SetPosition(QPoint(RightOf(m_logoRect) + 6, 8), 1);
    // The start-page tab reaches through the bottom of the caption band.
    const QRect left = m_leftGroup->GetRect();
    // The group starts at y 8 and becomes as tall as the caption, so it ends 8 pixels below the
    // caption band. The tab itself is stretched by the same amount to keep its rectangle in step
    // with the group's.
    const int grow = kCaption - left.height();
    m_leftGroup->SetRect(left.adjusted(0, 0, 0, grow), 0);
    if (CUiButton* start = m_leftGroup->GetAt(0))
        start->SetRect(start->GetRect().adjusted(0, 0, 0, grow));

    m_windowButtons->SetPosition(QPoint(0, 0), 1);
    const QRect buttons = m_windowButtons->GetRect();
    // The buttons end 20 pixels before the right edge, at 980 in a bar 1000 wide, and are centred
    // in the caption's height.
    m_windowButtons->Offset(w - 20 - RightOf(buttons), (kCaption - buttons.height()) / 2 - buttons.y());
    PlaceRightGroup();

    // The tabs begin 1 pixel after the start-page tab and stop 40 pixels before the right group;
    // from y 6 they reach down to the caption's bottom.
    const int tabLeft = RightOf(m_leftGroup->GetRect()) + 1;
    const int tabRight = m_rightGroup->GetRect().x() - 40;
    m_tabBar->SetRect(tabLeft, 6, tabRight - tabLeft, kCaption - 6);
    m_tabBar->Layout();
    update();
}

void CTitleBar::SetAccountButtonText(const QString& text)
{
    // ElementOf leaves a held layout held, so the call at the end is merely noted then. Before the
    // build there is no such button and the text is dropped.
    CUiButton* account = ElementOf(cmd::kAccount);
    if (!account)
        return;
    // The tooltip and the picture stay; only the caption says who is signed in.
    account->Init(text, Text(33080), account->GetRect(), this, m_frame, SkinPath(QStringLiteral("TitleBar\\login.pdf")),
                  static_cast<int>(cmd::kAccount));
    // A new caption can change the button's width, which moves the right group's left edge and
    // with it the end of the tabs.
    LayoutTitleBar();
}

// Gives the command id of the element under the point, or -1; rect is written only on a hit.
// Document tabs are not covered, so the mouse handlers ask the tab bar separately.
int CTitleBar::TitleBarHitTest(const QPoint& point, QRect* rect) const
{
    LaidOut();
    for (CUiElementGroup* group : {m_leftGroup.get(), m_rightGroup.get(), m_windowButtons.get()}) {
        if (!group || !group->Contains(point))
            continue;
        if (CUiButton* element = group->HitTest(point)) {
            if (rect)
                *rect = element->GetRect();
            return element->GetCommandId();
        }
    }
    return -1;
}

CUiButton* CTitleBar::FindTitleBarElement(unsigned commandId) const
{
    return LaidOut()->ElementOf(commandId);
}

// The plain search, without the layout step of FindTitleBarElement, for callers that do not need
// rectangles up to date.
CUiButton* CTitleBar::ElementOf(unsigned commandId) const
{
    for (CUiElementGroup* group : {m_leftGroup.get(), m_rightGroup.get(), m_windowButtons.get()})
        if (CUiButton* element = group ? group->FindById(static_cast<int>(commandId)) : nullptr)
            return element;
    return nullptr;
}

// Polls the frame for the state of the right group and the window buttons; the start-page tab is
// not asked about. The bar repaints only if an element really changed, so an idle window stays
// quiet.
void CTitleBar::UpdateElements()
{
    bool changed = false;
    for (CUiElementGroup* group : {m_rightGroup.get(), m_windowButtons.get()}) {
        for (int i = 0; group && i < group->GetCount(); ++i) {
            CUiButton* element = group->GetAt(i);
            bool enabled = true, checked = false;
            m_frame->GetCommandState(static_cast<unsigned>(element->GetCommandId()), &enabled, &checked);
            // Equal values mean the two disagree: disabled true with enabled true calls for a
            // switch, disabled false with enabled true is already right.
            if (element->IsDisabled() == enabled) {
                element->Enable(enabled);
                // A disabled caption button greys its text with its icon.
                if (element->GetCommandId() == static_cast<int>(cmd::kAccount)) {
                    element->SetTextColor(enabled ? kAccountText : kDisabledText);
                    element->SetHoverTextColor(enabled ? kAccountText : kDisabledText);
                }
                changed = true;
            }
        }
    }
    if (changed)
        update();
}

void CTitleBar::ReadBackgroundPieces()
{
    // Set before the read, so that a picture that fails to load is not tried again at every paint.
    m_backgroundRead = true;
    const QImage background = CSkinImageCache::GetInstance()->Read(QStringLiteral("TitleBar\\FrameBackground.png"));
    if (background.isNull())
        return;
    const int iw = background.width();
    const int c = std::min(kCaption, background.height());
    // The picture is cut into two ends 50 pixels wide and a strip of 5 from beside the left end;
    // the strip is stretched, so the ends keep their shape at any window width.
    m_backgroundLeft = background.copy(0, 0, 50, c);
    m_backgroundMiddle = background.copy(50, 0, 5, c);
    m_backgroundRight = background.copy(iw - 50, 0, 50, c);
    // Taken from the middle of the picture's bottom row, which may lie below the part cut out for
    // the caption.
    m_backgroundEdge = background.pixelColor(iw / 2, background.height() - 1);
}

// Reads the picture itself if no paint has done so yet, so it may be called before the window
// shows.
QColor CTitleBar::BackgroundEdge()
{
    if (!m_backgroundRead)
        ReadBackgroundPieces();
    return m_backgroundEdge;
}

void CTitleBar::PaintBackground(QPainter& painter)
{
    if (!m_backgroundRead)
        ReadBackgroundPieces();
    const int w = width();
    // No picture was read: a flat dark colour fills the whole widget instead.
    if (m_backgroundMiddle.isNull()) {
        painter.fillRect(rect(), QColor(32, 32, 36));
        return;
    }
    // The stretched strip goes first over the full width; the ends then cover it at both sides.
    painter.drawImage(QRect(0, 0, w, kCaption), m_backgroundMiddle);
    painter.drawImage(QPoint(0, 0), m_backgroundLeft);
    painter.drawImage(QPoint(w - 50, 0), m_backgroundRight);
}

void CTitleBar::paintEvent(QPaintEvent* /*event*/)
{
    // A postponed layout has to be done before anything is drawn, or the elements would appear at
    // their old places.
    ReleaseLayout();
    QPainter painter(this);
    PaintBackground(painter);
    if (!m_logo.isNull())
        painter.drawImage(m_logoRect.topLeft(), m_logo);
    for (CUiElementGroup* group : {m_leftGroup.get(), m_rightGroup.get(), m_windowButtons.get()})
        if (group)
            group->Paint(painter);
    if (m_tabBar)
        m_tabBar->Paint(painter);
    if (m_rightGroup && m_windowButtons && !m_separatorIcon.isNull()) {
        const QRect right = m_rightGroup->GetRect();
        const int gapLeft = RightOf(right), gapRight = m_windowButtons->GetRect().x();
        // Centred in the gap between the right group and the window buttons. That gap is 24
        // pixels, so a picture 24 wide fills it exactly.
        const int x = gapLeft + (gapRight - gapLeft - m_separatorIcon.width()) / 2;
        const int y = right.y() + (right.height() - m_separatorIcon.height()) / 2;
        painter.drawImage(QPoint(x, y), m_separatorIcon);
    }
}

// Keeps at most one element hovered: the old one is told of the leave before the new one is told
// of the enter. A null element just ends the hover.
void CTitleBar::SetHovered(CUiButton* element)
{
    if (element == m_hovered)
        return;
    if (m_hovered)
        m_hovered->OnMouseLeave();
    m_hovered = element;
    // A checked element (the start-page tab while the start page shows) keeps its look.
    if (m_hovered && !m_hovered->IsChecked())
        m_hovered->OnMouseEnter();
    update();
}

// True means the window system has taken the pointer over. False means it declined, and
// mouseMoveEvent moves the window by hand from then on. The top four pixels resize a normal
// window; a maximized or full-screen one has no such edge, and a refused resize falls back to a
// move.
bool CTitleBar::StartWindowDrag(const QPoint& point, const QPoint& globalPoint)
{
    QWindow* handle = window()->windowHandle();
    const bool normal = !window()->isMaximized() && !window()->isFullScreen();
    if (normal && point.y() < kTopSizingEdge) {
        const Qt::Edges edges = BorderEdgesAt(point, window()->size(), kTopSizingEdge, kCornerGrab);
        if (handle && edges && handle->startSystemResize(edges))
            return true;
    }
    if (handle && handle->startSystemMove())
        return true;
    m_dragging = true;
    // The offset keeps the grabbed spot under the pointer: grabbed at (500, 310) with the window
    // at (400, 300) it is (100, 10), so a pointer at (520, 330) puts the window at (420, 320).
    m_dragOffset = globalPoint - window()->pos();
    return false;
}

// Elements are tried first, then the document tabs, and what is left arms a drag. Most elements
// only show as pressed here and act on the release.
void CTitleBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (m_tabBar && m_tabBar->GetRect().contains(point))
            m_tabBar->OnRButtonDown(point);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    QRect rect;
    const int id = TitleBarHitTest(point, &rect);
    if (id >= 0) {
        CUiButton* element = FindTitleBarElement(static_cast<unsigned>(id));
        if (static_cast<unsigned>(id) == cmd::kSettingsMenu) {
            // The settings menu belongs to the caption: its choices are the frame's own commands.
            std::unique_ptr<QMenu> menu(m_frame->CreateMenu(menu_id::kSettings, m_frame));
            // Opens below the button's left corner and waits there until a choice is made or the
            // menu is dismissed, which gives null. The action's data holds the command id.
            QAction* chosen = menu ? menu->exec(mapToGlobal(QPoint(rect.x(), rect.y() + rect.height()))) : nullptr;
            if (chosen)
                m_frame->ExecuteFrameCommand(chosen->data().toUInt());
            return;
        }
        element->OnLButtonDown(0);
        update();
        // The start-page tab alone goes on from here, so the same press can also drag the window.
        if (static_cast<unsigned>(id) != cmd::kStartPage)
            return;
        // The start page shows on the press, before the button is released.
        element->OnLButtonUp(0);
    }
    if (m_tabBar && m_tabBar->GetRect().contains(point)) {
        // The "+" menu took the press; the close button waits for its release.
        const bool menuShown = m_tabBar->OnLButton(point, false);
        update();
        // A press on a tab otherwise goes on to arm a drag, so the window can be moved by its tabs
        // too.
        if (menuShown || m_tabBar->IsOnCloseButton(point))
            return;
    }
    m_pressed = true;
    ArmWindowDrag(point, event->globalPosition().toPoint());
}

// Nothing moves yet. The press position is kept in both coordinate systems because the drag later
// starts from there, not from where the pointer has got to.
void CTitleBar::ArmWindowDrag(const QPoint& point, const QPoint& globalPoint)
{
    m_dragArmed = true;
    m_armedPoint = point;
    m_armedGlobal = globalPoint;
}

bool CTitleBar::StartArmedDragWhenFar(const QPoint& globalPoint)
{
    // Horizontal and vertical distance are added: with a threshold of 10, a move by (6, 3) still
    // counts as a click and one by (6, 4) starts the drag.
    if ((globalPoint - m_armedGlobal).manhattanLength() < QApplication::startDragDistance())
        return false;
    m_dragArmed = false;
    if (StartWindowDrag(m_armedPoint, m_armedGlobal)) {
        // The window manager has the pointer now: its release never comes here.
        m_pressed = false;
    }
    // True even if the window has to be moved by hand: the drag has begun, and the next move event
    // carries it on.
    return true;
}

void CTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // A drag in progress comes before cursor and hover, which would otherwise change while the
    // window moves.
    if (m_dragArmed && (event->buttons() & Qt::LeftButton) && StartArmedDragWhenFar(event->globalPosition().toPoint()))
        return;
    if (m_dragging) {
        window()->move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    const QPoint point = event->position().toPoint();
    const bool normal = !window()->isMaximized() && !window()->isFullScreen();
    // The same test as in StartWindowDrag, so the cursor shows a resize just where a drag would
    // try one.
    const Qt::Edges edges = normal && point.y() < kTopSizingEdge
        ? BorderEdgesAt(point, window()->size(), kTopSizingEdge, kCornerGrab)
        : Qt::Edges();
    if (edges)
        setCursor(CursorForEdges(edges));
    else
        unsetCursor();
    if (m_tabBar) {
        if (m_tabBar->GetRect().contains(point))
            m_tabBar->OnMouseMove(point);
        else
            m_tabBar->OnMouseLeave();
    }
    const int id = TitleBarHitTest(point, nullptr);
    SetHovered(id >= 0 ? FindTitleBarElement(static_cast<unsigned>(id)) : nullptr);
}

void CTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Any button's release ends both kinds of drag, hence before the check for the left one.
    m_dragging = false;
    m_dragArmed = false;
    if (event->button() != Qt::LeftButton)
        return;
    const int id = TitleBarHitTest(point, nullptr);
    if (id >= 0) {
        CUiButton* element = FindTitleBarElement(static_cast<unsigned>(id));
        switch (static_cast<unsigned>(id)) {
        case cmd::kMinimize:
            // The hover look is dropped first, as the window is about to go from under the
            // pointer.
            element->OnMouseLeave();
            window()->showMinimized();
            break;
        case cmd::kMaximize:
            element->OnMouseLeave();
            window()->isMaximized() ? window()->showNormal() : window()->showMaximized();
            break;
        case cmd::kCloseWindow:
            m_pressed = false;
            element->OnMouseLeave();
            window()->close();
            // Returns at once, so nothing of the bar is used after the window was told to close.
            return;
        default: element->OnLButtonUp(0); break;
        }
        update();
    } else if (m_tabBar && m_tabBar->GetRect().contains(point)) {
        m_tabBar->OnLButton(point, true);
        update();
    }
    m_pressed = false;
}

void CTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a double click is no drag: the window changes size under the pointer.
    m_dragArmed = false;
    if (const int id = TitleBarHitTest(point, nullptr); id >= 0) {
        // Qt sends the second press of a quick pair as a double click. Passing it on as a press
        // keeps fast clicking on a button working; the release that follows does the rest.
        FindTitleBarElement(static_cast<unsigned>(id))->OnLButtonDown(0);
    } else if (point.y() < CMainFrame::kCaptionHeight && !(m_tabBar && m_tabBar->IsOnCloseButton(point))) {
        window()->isMaximized() ? window()->showNormal() : window()->showMaximized();
    }
    update();
}

// No move event reports the pointer's exit, so the hover of tabs and elements is ended here.
void CTitleBar::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_tabBar)
        m_tabBar->OnMouseLeave();
    SetHovered(nullptr);
    m_pressed = false;
}

bool CTitleBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QRect rect;
        const int id = TitleBarHitTest(help->pos(), &rect);
        CUiButton* element = id >= 0 ? FindTitleBarElement(static_cast<unsigned>(id)) : nullptr;
        // With the element's rectangle given, Qt hides the tip once the pointer leaves it. Over
        // anything without a tooltip, one still showing is taken down.
        if (element && !element->GetTooltip().isEmpty())
            QToolTip::showText(help->globalPos(), element->GetTooltip(), this, rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
