/*
 * Paints a combo box's closed field, drop button and list rows by hand and reports what the user
 * does in it. Pointer and pop-up handlers keep the hover and open flags, which paintEvent passes
 * to ChooseColours to pick the look. ComboRowDelegate draws the rows with the box's font and
 * delete-mark setting and reports the highlighted row back. An event filter on the list's viewport
 * stops clicks on rows that cannot be chosen. Both signals go through the event queue, so
 * receivers run after the handler or paint that caused them.
 */
#include "uikit/MyComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "uikit/GdiShapes.h"

namespace {
constexpr ColorRef kChevron = 0x565656;
constexpr ColorRef kButtonFrame = 0xD5D5D5;
constexpr ColorRef kHighlightRow = 0xEEEEEE;
constexpr ColorRef kBlockedRow = 0x0000FF;  // RGB(255,0,0)
constexpr ColorRef kDeleteMark = 0x2311E7;  // RGB(231,17,35)
constexpr int kItemDataRole = Qt::UserRole;
constexpr int kTranslucentAlphaFloor = 10;

// A row without data, or with data that is not a number, counts as choosable.
bool IsNegativeData(const QVariant& data)
{
    return data.isValid() && data.toLongLong() < 0;
}
}  // namespace

// Draws the rows of the open list: 32 pixels high, grey when highlighted, red for rows that
// cannot be chosen, with the delete mark on the highlighted row when it is on.
class ComboRowDelegate : public QStyledItemDelegate {
public:
    explicit ComboRowDelegate(CMyComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), CMyComboBox::kRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.isValid())
            return;
        const bool negative = IsNegativeData(index.data(kItemDataRole));
        const bool highlighted = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        QRect textRect = option.rect;
        if (highlighted) {
            // QRect::right() is the last pixel inside, hence the + 1: in a row covering x 0 to 99
            // the mark covers 80 to 99.
            const QRect mark(option.rect.right() + 1 - CMyComboBox::kMarkWidth, option.rect.top(),
                             CMyComboBox::kMarkWidth, option.rect.height());
            m_combo->SetMarkRect(mark);
            // A row with negative data is red at rest and turns white, not grey, under the
            // highlight.
            painter->fillRect(option.rect, ColorFromColorRef(negative ? 0xFFFFFF : kHighlightRow));
            if (m_combo->DeleteMark()) {
                painter->fillRect(mark, ColorFromColorRef(kDeleteMark));
                const QRect cross = mark.adjusted(5, 5, -5, -5);
                painter->setPen(QPen(Qt::black, 2));
                painter->drawLine(cross.topLeft(), cross.bottomRight());
                painter->drawLine(cross.bottomLeft(), cross.topRight());
                // Centres the text in the room left of the mark.
                textRect.setRight(textRect.right() - CMyComboBox::kMarkWidth);
            }
            m_combo->PostHighlighted(index.row());
        } else {
            painter->fillRect(option.rect, ColorFromColorRef(negative ? kBlockedRow : 0xFFFFFF));
        }
        painter->setPen(Qt::black);
        painter->setFont(m_combo->m_font);
        painter->drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }

private:
    CMyComboBox* m_combo;
};

CMyComboBox::CMyComboBox(QWidget* parent) : QComboBox(parent)
{
    m_font = QApplication::font("QMdiSubWindowTitleBar");
    m_font.setWeight(QFont::Normal);
    setFont(m_font);
    // Without tracking, moves arrive only while a button is held, and the drop button would not
    // react to a hovering pointer.
    setMouseTracking(true);
    // Typed values join the list only on focus loss, by the rule below.
    setInsertPolicy(QComboBox::NoInsert);
    setItemDelegate(new ComboRowDelegate(this));
    // An item view gets its mouse events on the viewport, so the filter has to sit there and not
    // on the view.
    view()->viewport()->installEventFilter(this);
    // activated fires for the user's choices only, so a selection made by SetCurSel neither
    // updates m_currentText nor sends selectionChanged.
    connect(this, qOverload<int>(&QComboBox::activated), this, &CMyComboBox::OnSelectionChange);
}

CMyComboBox::~CMyComboBox() = default;

int CMyComboBox::SetCurSel(int index)
{
    setCurrentIndex(index);
    update();
    // As the platform's selection call answers: the index now selected, or −1.
    return index >= 0 && currentIndex() == index ? index : -1;
}

void CMyComboBox::SetBackground(const QImage* background, int alpha)
{
    // Only the pointer is kept: the image must outlive its use here, or be replaced by another
    // call.
    m_background = background;
    m_alpha = alpha;
    update();
}

QRect CMyComboBox::ButtonRect() const
{
    return QRect(width() - 1 - kButtonWidth, 1, kButtonWidth, std::max(0, height() - 2));
}

QRect CMyComboBox::ItemRect() const
{
    // In a box 100 by 34 the button covers x 79 to 98 and this rectangle x 3 to 77, which leaves
    // one column between them.
    return QRect(3, 3, std::max(0, ButtonRect().left() - 4), std::max(0, height() - 6));
}

// The order of the tests decides. Disabled wins over everything, and an open list keeps the active
// look even when the pointer is elsewhere. The dark 0x171717 outline is reached only by a hovered,
// closed, editable box without focus. A list-style box gets no button frame.
CMyComboBox::Colours CMyComboBox::ChooseColours(bool enabled, bool hovered, bool droppedDown, bool listStyle,
                                                bool editFocused, bool buttonHovered)
{
    if (!enabled)
        return {0xBFBFBF, 0x6D6D7D, 0xCCCCCC, false};
    const bool buttonFrame = buttonHovered && !listStyle;
    if ((hovered || droppedDown) && (listStyle || editFocused || droppedDown))
        return {0xD5D5D5, 0x000000, 0xEEEEEE, buttonFrame};
    if (hovered)
        return {0x171717, 0x000000, 0xEEEEEE, buttonFrame};
    return {0xEEEEEE, 0x000000, 0xEEEEEE, false};
}

// Walks down to the middle column and up again, one pixel per column. For a 20 by 32 button at
// (79, 1), dx is 5 and dy is 13: the line runs from (85, 15) down to the tip at (89, 19) and back
// up to (93, 15). A button narrower than 10 or lower than 6 pixels gets no chevron.
QVector<QPoint> CMyComboBox::ChevronPixels(const QRect& button)
{
    QVector<QPoint> pixels;
    const int dx = (button.width() - 8) / 2 - 1;
    const int dy = (button.height() - 4) / 2 - 1;
    if (dx < 0 || dy < 0)
        return pixels;
    const int right = button.left() + button.width();
    const int centre = button.left() + button.width() / 2;
    int x = button.left() + dx + 1;
    int y = button.top() + dy + 1;
    for (; x < centre; ++x, ++y)
        pixels.append(QPoint(x, y));
    for (; x < right - dx; ++x, --y)
        pixels.append(QPoint(x, y));
    return pixels;
}

// Items 40 and 120 pixels wide give 145; an empty list gives 35.
int CMyComboBox::DroppedWidth(const QStringList& items, const QFontMetrics& metrics)
{
    int widest = 10;
    for (const QString& item : items)
        widest = std::max(widest, metrics.horizontalAdvance(item));
    return widest + 25;
}

bool CMyComboBox::IsRowClickable(int row) const
{
    if (m_deleteMark)
        return false;
    return !IsNegativeData(itemData(row, kItemDataRole));
}

void CMyComboBox::showPopup()
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(itemText(i));
    // Measured at each opening, since items may have been added in between.
    view()->setMinimumWidth(DroppedWidth(items, QFontMetrics(m_font)));
    // Set before the list opens, so that a leave event caused by the pop-up already finds it and
    // keeps the hover look.
    m_droppedDown = true;
    QComboBox::showPopup();
    update();
}

void CMyComboBox::hidePopup()
{
    QComboBox::hidePopup();
    m_droppedDown = false;
    // leaveEvent ignores the pointer leaving while the list is open, so the hover flags are put
    // right here.
    if (!underMouse()) {
        m_hovered = false;
        m_buttonHovered = false;
    }
    update();
}

QSize CMyComboBox::sizeHint() const
{
    return QSize(QComboBox::sizeHint().width(), kRowHeight + 2);
}

QSize CMyComboBox::minimumSizeHint() const
{
    return QSize(QComboBox::minimumSizeHint().width(), kRowHeight + 2);
}

void CMyComboBox::OnSelectionChange(int index)
{
    // Stored before the signal is posted, so a receiver can read the new text through
    // CurrentText().
    m_currentText = index >= 0 ? itemText(index) : QString();
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT selectionChanged(m_controlId); }, Qt::QueuedConnection);
}

void CMyComboBox::OnFocusLost()
{
    // Refreshed in every case; only a non-empty text in an editable box goes on to the list check.
    // Typing "ab" adds nothing when "About" is listed, while "Abouts" is added.
    m_currentText = currentText();
    if (m_currentText.isEmpty() || !isEditable())
        return;
    // Case-insensitive prefix search over the whole list, like the platform's.
    if (findText(m_currentText, Qt::MatchStartsWith) < 0)
        addItem(m_currentText);
}

// Called while a row is being painted. Queuing keeps receivers out of the paint, and a call still
// waiting when the box is destroyed is dropped.
void CMyComboBox::PostHighlighted(int index)
{
    QMetaObject::invokeMethod(
        this, [this, index] { Q_EMIT itemHighlighted(m_controlId, index); }, Qt::QueuedConnection);
}

void CMyComboBox::enterEvent(QEnterEvent* event)
{
    QComboBox::enterEvent(event);
    if (!m_hovered) {
        m_hovered = true;
        update();
    }
}

void CMyComboBox::leaveEvent(QEvent* event)
{
    QComboBox::leaveEvent(event);
    // While the list is open the hover look stays.
    if (m_droppedDown)
        return;
    m_hovered = false;
    m_buttonHovered = false;
    update();
}

void CMyComboBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_hovered) {
        m_hovered = true;
        update();
    }
    // The flag stays set while the pointer moves on within the box; leaveEvent and hidePopup clear
    // it.
    if (!m_buttonHovered && ButtonRect().contains(event->position().toPoint())) {
        m_buttonHovered = true;
        update(ButtonRect());
    }
    QComboBox::mouseMoveEvent(event);
}

void CMyComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    OnFocusLost();
    update();
}

void CMyComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    // Has to follow the base handler, which places the line edit by the style's own rule.
    PlaceLineEdit();
}

void CMyComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    PlaceLineEdit();
}

void CMyComboBox::PlaceLineEdit()
{
    if (QLineEdit* edit = lineEdit()) {
        edit->setFrame(false);
        edit->setGeometry(ItemRect());
    }
}

bool CMyComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Releases count too, because Qt's pop-up makes its choice on the release.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseButtonDblClick;
    if (watched == view()->viewport() && press) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex row = view()->indexAt(mouse->position().toPoint());
        // The click is swallowed and the list stays open.
        if (row.isValid() && !IsRowClickable(row.row()))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void CMyComboBox::PaintField(QPainter& painter, const Colours& colours) const
{
    const QRect field = rect().adjusted(1, 1, -1, -1);
    if (ListStyle()) {
        painter.fillRect(field, ColorFromColorRef(colours.field));
        return;
    }
    const QColor fill = isEnabled() ? ColorFromColorRef(colours.field) : QColor(Qt::white);
    painter.save();
    // In an editable box the line edit lies over ItemRect, so only the border around it is filled.
    painter.setClipRegion(QRegion(field).subtracted(QRegion(ItemRect())));
    painter.fillRect(field, fill);
    painter.restore();
}

void CMyComboBox::PaintChevron(QPainter& painter) const
{
    painter.setPen(ColorFromColorRef(kChevron));
    for (const QPoint& pixel : ChevronPixels(ButtonRect()))
        painter.drawPoint(pixel);
}

void CMyComboBox::paintEvent(QPaintEvent*)
{
    const bool editFocused = isEditable() && hasFocus();
    const Colours colours =
        ChooseColours(isEnabled(), m_hovered, m_droppedDown, ListStyle(), editFocused, m_buttonHovered);

    // The face is drawn opaque into an image first, so the translucent case can blend it once as a
    // whole; overlapping parts drawn straight to the screen would each blend separately.
    QImage offscreen(size(), QImage::Format_ARGB32_Premultiplied);
    offscreen.fill(Qt::white);
    {
        QPainter painter(&offscreen);
        PaintField(painter, colours);
        if (colours.buttonFrame && isEnabled()) {
            const QRect button = ButtonRect();
            painter.setPen(ColorFromColorRef(kButtonFrame));
            painter.drawRect(QRect(QPoint(button.left(), 0), QPoint(width() - 1, height() - 1)));
        }
        const QString shown = m_displayText.isEmpty() ? currentText() : m_displayText;
        // An enabled editable box shows its text through the line edit, so painting it here as
        // well would double it.
        if (ListStyle() || !isEnabled()) {
            painter.setFont(m_font);
            painter.setPen(ColorFromColorRef(colours.text));
            painter.drawText(ItemRect().adjusted(1, 0, 0, 0), Qt::AlignCenter | Qt::TextSingleLine, shown);
        }
        PaintChevron(painter);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ColorFromColorRef(colours.outline), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the straight
        // sides sharp under antialiasing.
        painter.drawRoundedRect(QRectF(rect().adjusted(1, 1, -1, -1)).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }

    QPainter screen(this);
    if (m_alpha > kTranslucentAlphaFloor && parentWidget()) {
        // geometry() is in the parent's coordinates, so the picture must match the parent pixel
        // for pixel for the cut-out to line up.
        if (m_background)
            screen.drawImage(QPoint(0, 0), *m_background, geometry());
        // Set after the background is drawn, so only the face is faded: an alpha of 51 gives an
        // opacity of 0.2.
        screen.setOpacity(m_alpha / 255.0);
    }
    screen.drawImage(QPoint(0, 0), offscreen);
}
