/*
 * Paints the title over a light ground and lays out the command buttons below the title line. One
 * routine, PlaceButtons, does the wrapping both for moving the buttons and for measuring the
 * height, so the measured height matches what is laid out. Clicks of the buttons are passed on as
 * the bar's own commandTriggered signal.
 */
#include "navigation/NavPaneTitleBar.h"

#include <QPainter>

#include "navigation/NavIconButton.h"
#include "uikit/SkinImageCache.h"

namespace {
constexpr int kButtonCell = 28;
constexpr int kButtonGap = 16;
}  // namespace

CNavPaneTitleBar::CNavPaneTitleBar(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_titleFont.setPixelSize(20);
    m_titleFont.setBold(true);
}

void CNavPaneTitleBar::SetTitle(const QString& title)
{
    m_title = title;
    update();
}

CNavIconButton* CNavPaneTitleBar::AddButton(unsigned commandId, const char* icon, const QString& tooltip, QMenu* menu)
{
    auto* button = new CNavIconButton(commandId, SkinPath(QString::fromUtf8(icon)), tooltip, 24, this);
    button->SetCellSize(QSize(kButtonCell, kButtonCell));
    button->SetColors(QColor(0xDC, 0xDE, 0xEB), QColor(0xC4, 0xC6, 0xC8), QColor(0xC4, 0xC6, 0xC8));
    button->SetMenu(menu);
    connect(button, &CNavIconButton::commandTriggered, this, &CNavPaneTitleBar::commandTriggered);
    m_buttons.append(button);
    // A button added after the last resize gets its place at once; otherwise it would wait for the
    // next resizeEvent.
    PlaceButtons(width(), true);
    return button;
}

CNavIconButton* CNavPaneTitleBar::FindButton(unsigned commandId) const
{
    for (CNavIconButton* button : m_buttons)
        if (button->CommandId() == commandId)
            return button;
    return nullptr;
}

void CNavPaneTitleBar::EnableCommands(int enable)
{
    m_enabled = enable;
}

// Returns the height of the button rows and moves the buttons only when asked. At width 100 the
// buttons go to x 8 and 52; a third at 96 would end at 124, so it wraps to x 8, y 84, and the
// result is 28 + 8 + 28 = 64.
int CNavPaneTitleBar::PlaceButtons(int width, bool move)
{
    if (m_buttons.isEmpty())
        return 0;
    const int left = 8;
    int x = left, y = m_titleLine, bottom = y;
    for (CNavIconButton* button : m_buttons) {
        // The first button of a row never wraps, so a bar narrower than one button still gets one
        // button per row and no empty row.
        if (x > left && x + kButtonCell > width) {
            x = left;
            y = bottom + 8;
        }
        if (move)
            button->setGeometry(x, y, kButtonCell, kButtonCell);
        x += kButtonCell + kButtonGap;
        bottom = y + kButtonCell;
    }
    return bottom - m_titleLine;
}

int CNavPaneTitleBar::Measure(int width)
{
    if (m_buttons.isEmpty())
        return m_title.isEmpty() && m_titleLine == 48 ? 48 : m_titleLine;
    return m_titleLine + PlaceButtons(width, false) + 12;
}

QSize CNavPaneTitleBar::sizeHint() const
{
    return QSize(width(), const_cast<CNavPaneTitleBar*>(this)->Measure(width()));
}

void CNavPaneTitleBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceButtons(width(), true);
}

void CNavPaneTitleBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF5, 0xF7, 0xFA));
    if (!m_title.isEmpty()) {
        painter.setFont(m_titleFont);
        painter.setPen(Qt::black);
        painter.drawText(QRect(8, 0, width() - 8, 40), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
    }
    painter.setPen(QColor(0xDF, 0xDF, 0xDF));
    painter.drawLine(12, height() - 1, width(), height() - 1);
}
