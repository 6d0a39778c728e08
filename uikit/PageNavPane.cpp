/*
 * Lays out, paints and runs a bar of four step buttons around a page box. A click goes through
 * ApplyStep to the static Step, which works out the new page and button states from plain numbers;
 * ApplyStep then stores the page, refreshes the widgets and tells the target window and the
 * signal's listeners. Pages are counted from 0 inside and shown from 1. Init has to come before
 * SetCurPage, because the page count starts at 0 and every index is refused until it is set.
 * Escape is caught both on the bar and, through an event filter, on its children.
 */
#include "uikit/PageNavPane.h"

#include "uikit/DrawingHelpers.h"
#include "uikit/IconTextButton.h"
#include "uikit/SkinImageCache.h"
#include "uikit/UiCommandEvent.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

namespace {

// These greys have equal channels, so the byte order of a ColorRef does not matter here.
constexpr ColorRef kGround = 0xFAFAFA;
constexpr ColorRef kThumbnailOutline = 0xC0C0C0;
constexpr ColorRef kButtonHot = 0xF0F0F0;
constexpr ColorRef kButtonChecked = 0xC0C0C0;

// The bar's design grid: 137 × 26 units; a unit is 1.5 pixels across and down (the grid of a
// 9-point dialog font: 6 pixels per 4 units across, 12 pixels per 8 units down).
const QRect kPaneUnits(0, 0, 137, 26);
// Each button and the edit are placed in grid units and only become pixels through UnitsToPixels.
const QRect kFirstUnits(8, 4, 16, 16);
const QRect kPreviousUnits(28, 4, 16, 16);
const QRect kEditUnits(49, 6, 36, 14);
const QRect kNextUnits(92, 4, 16, 16);
const QRect kLastUnits(113, 4, 16, 16);

// Times 1.5 in whole numbers, halves rounded up for the non-negative units used here: 26 gives 39,
// 137 gives 412 / 2 = 206.
int Scale(int units)
{
    return (units * 3 + 1) / 2;
}

}  // namespace

// Scales the edges and subtracts, rather than scaling the width itself, so rectangles that touch
// in units still touch in pixels. With x 1 and width 1 the edges land on 2 and 3, a width of 1,
// where scaling the width alone would give 2.
QRect CPageNavPane::UnitsToPixels(const QRect& units)
{
    const int left = Scale(units.x());
    const int top = Scale(units.y());
    return QRect(left, top, Scale(units.x() + units.width()) - left, Scale(units.y() + units.height()) - top);
}

// Touches no widget, so the rules can be checked without a bar. With 5 pages, Next from 3 gives
// page 4 and, as 4 + 1 equals 5, turns next and last off; Previous from 1 gives page 0 and turns
// first and previous off.
CPageNavPane::StepResult CPageNavPane::Step(PageStep step, int pageCount, int current)
{
    StepResult result;
    if (pageCount < 1) {
        // Nothing to step through: stay on page 0 rather than moving to page −1, every button dark.
        return StepResult{0, false, false};
    }
    switch (step) {
    case PageStep::First: result = {0, false, true}; break;
    case PageStep::Previous:
        result.current = std::max(current - 1, 0);
        result.firstAndPreviousEnabled = result.current > 0;
        result.nextAndLastEnabled = true;
        break;
    case PageStep::Next:
        // The last valid index is pageCount - 1, so a step from the last page stays there.
        result.current = std::min(current + 1, pageCount - 1);
        result.firstAndPreviousEnabled = true;
        result.nextAndLastEnabled = result.current + 1 != pageCount;
        break;
    case PageStep::Last: result = {pageCount - 1, true, false}; break;
    }
    return result;
}

CPageNavPane::CPageNavPane(QWidget* parent) : QWidget(parent)
{
    m_font.setFamily(QStringLiteral("Segoe UI"));
    m_font.setPixelSize(15);
    m_font.setWeight(QFont::Normal);
    setFont(m_font);
    setFixedSize(UnitsToPixels(kPaneUnits).size());

    // Qt's default tab order is the order of creation, so making the edit between the previous and
    // next buttons lets Tab follow the bar from left to right.
    m_first = MakeButton(kFirstUnits, "SelectPagePane\\FirstPage.pdf");
    m_previous = MakeButton(kPreviousUnits, "SelectPagePane\\PrevPage.pdf");
    m_edit = new QLineEdit(this);
    m_edit->setGeometry(UnitsToPixels(kEditUnits));
    m_edit->setAlignment(Qt::AlignCenter);
    // Keys go to the focused child first, so the bar has to filter the edit as it does the
    // buttons.
    m_edit->installEventFilter(this);
    m_next = MakeButton(kNextUnits, "SelectPagePane\\NextPage.pdf");
    m_last = MakeButton(kLastUnits, "SelectPagePane\\LastPage.pdf");

    connect(m_first, &QPushButton::clicked, this, [this] { ApplyStep(PageStep::First); });
    connect(m_previous, &QPushButton::clicked, this, [this] { ApplyStep(PageStep::Previous); });
    connect(m_next, &QPushButton::clicked, this, [this] { ApplyStep(PageStep::Next); });
    connect(m_last, &QPushButton::clicked, this, [this] { ApplyStep(PageStep::Last); });
    // Needs m_edit to exist; shows "1" until Init supplies the real page.
    ShowPage(m_currentPage);
}

// The button is a child of the bar, so Qt deletes it along with the bar.
CIconTextButton* CPageNavPane::MakeButton(const QRect& units, const char* iconPath)
{
    auto* button = new CIconTextButton(this);
    button->setGeometry(UnitsToPixels(units));
    button->SetIcon(SkinPath(QString::fromLatin1(iconPath)));
    button->SetBkColors(kGround, kButtonHot, kButtonChecked);
    button->installEventFilter(this);
    return button;
}

void CPageNavPane::Init(QWidget* target, int pageCount, int currentPage)
{
    m_target = target;
    m_pageCount = pageCount;
    m_currentPage = currentPage;
    ShowPage(m_currentPage);
    if (target)
        m_edit->setFont(target->font());
}

// Neither sends the command nor emits pageStepped, so an owner can call it while handling a step
// without starting another.
void CPageNavPane::SetCurPage(int index)
{
    if (index < 0 || index >= m_pageCount)
        return;
    m_currentPage = index;
    ShowPage(index);
}

void CPageNavPane::ShowPage(int index)
{
    m_edit->setText(QString::number(index + 1));
}

// State and widgets are updated before anyone is told, so a receiver that calls GetCurPage during
// the notification already reads the new page.
void CPageNavPane::ApplyStep(PageStep step)
{
    const StepResult result = Step(step, m_pageCount, m_currentPage);
    m_currentPage = result.current;
    ShowPage(m_currentPage);
    m_first->setEnabled(result.firstAndPreviousEnabled);
    m_previous->setEnabled(result.firstAndPreviousEnabled);
    m_next->setEnabled(result.nextAndLastEnabled);
    m_last->setEnabled(result.nextAndLastEnabled);
    if (m_pageCount < 1)
        return;  // the owner is not asked to render a page that does not exist
    // The QPointer turns null when the target is destroyed, so a step after that skips the
    // command.
    if (m_target) {
        CUiCommandEvent command(kPageStepCommand);
        // sendEvent delivers before it returns and takes no ownership, which is why the event can
        // live on the stack.
        QCoreApplication::sendEvent(m_target, &command);
    }
    // Emitted with or without a target, after the target has handled its command.
    Q_EMIT pageStepped();
}

void CPageNavPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    const QColor ground = ColorFromColorRef(kGround);
    painter.fillRect(client, ground);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(client.adjusted(6, 6, -6, -6)), 3, 3);
    painter.setPen(QPen(ColorFromColorRef(kThumbnailOutline), 2));
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel pen reaches 1 pixel to either side of its path; the inset of 1 keeps the whole
    // outline inside the widget.
    painter.drawRoundedRect(QRectF(client).adjusted(1, 1, -1, -1), 3, 3);
}

void CPageNavPane::keyPressEvent(QKeyEvent* event)
{
    // Escape must never close the bar or the preview dialog it sits in.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // The base class ignores ordinary keys, which lets them travel on to the parent.
    QWidget::keyPressEvent(event);
}

bool CPageNavPane::eventFilter(QObject* watched, QEvent* event)
{
    // A dialog's Escape shortcut is looked at before the key reaches the focused child; claim it
    // so that it arrives as an ordinary key press that the bar swallows.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        // True ends delivery here, so neither the child nor the dialog gets the key.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
