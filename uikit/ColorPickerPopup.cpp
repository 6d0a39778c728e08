/*
 * Runs a modal colour chooser whose state is one highlighted cell: 0 for no colour, 1 to 91 for
 * palette colours, 92 for the colour dialog. The caller sets the colour and the transparent flag,
 * calls DoModal and reads both back after Accepted. DoModal fixes the row height, first highlight
 * and position before the event loop starts; arrow keys and pointer moves then change the
 * highlight through SetHotCell, and keys or clicks commit it through PickHotCell. Painting and hit
 * testing share the static geometry functions, so what is drawn and what reacts stay in step.
 */
#include "uikit/ColorPickerPopup.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "services/LangService.h"

namespace {
constexpr int kFrame = 5;  // three edges of 2 pixels plus 4, split over both sides
constexpr int kSwatch = 12;
constexpr ColorRef kHotFill = 0xF2AA9F;  // RGB(159,170,242)
constexpr ColorRef kSwatchFrame = 0x79ABC4;  // RGB(196,171,121)
constexpr ColorRef kNoColourCross = 0x0000FF;
constexpr unsigned kTransparentTextId = 33937;
constexpr unsigned kMoreColoursTextId = 33938;
constexpr int kFontPixelHeight = 15;

// One channel of the HLS conversion: t is the hue, shifted by a third of a turn for red and blue.
// The level climbs from m1 to m2 over the first sixth, holds m2 up to a half, falls back by two
// thirds and stays at m1. A single wrap is enough, as hues of 0..240 put t no further than a third
// outside 0..1.
float HueRamp(float m1, float m2, float t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return m1 + (m2 - m1) * 6 * t;
    if (2 * t < 1)
        return m2;
    if (3 * t < 2)
        return m1 + (m2 - m1) * (2.0f / 3.0f - t) * 6;
    return m1;
}

int ToByte(float value)
{
    return int(value * 255 + 0.5f);
}

bool IsPaletteCell(int cell)
{
    return cell >= 1 && cell <= 91;
}

// Top of the palette: below the transparent row when there is one.
int PaletteTop(const QRect& client, int rowHeight, bool hasTransparentRow)
{
    return client.top() + (hasTransparentRow ? rowHeight + 2 : 2);
}
}  // namespace

CColorPickerPopup::CColorPickerPopup(QWidget* parent, const QRect& anchor, bool hasTransparentRow)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_anchor(anchor), m_hasTransparentRow(hasTransparentRow)
{
    m_font = QFont(QStringLiteral("Tahoma"));
    m_font.setPixelSize(kFontPixelHeight);
    m_font.setWeight(QFont::Normal);
    m_font.setStyleHint(QFont::SansSerif);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Near-zero saturation gives a grey; otherwise m1 and m2 are the lowest and highest channel
// levels. Hue 0, luminance 120, saturation 240 gives m2 = 1 and m1 = 0, so red is 255, green and
// blue are 0, and the result is 0x0000FF.
ColorRef CColorPickerPopup::HlsToColorRef(int hue, int luminance, int saturation)
{
    const float s = float(saturation) / 240.0f;
    const float l = float(luminance) / 240.0f;
    int red, green, blue;
    if (s <= 0.0001f) {
        red = green = blue = ToByte(l);
    } else {
        const float m2 = l < 0.5f ? l * (1 + s) : l + s - l * s;
        const float m1 = 2 * l - m2;
        const float h = float(hue) / 240.0f;
        red = ToByte(HueRamp(m1, m2, h + 1.0f / 3.0f));
        green = ToByte(HueRamp(m1, m2, h));
        blue = ToByte(HueRamp(m1, m2, h - 1.0f / 3.0f));
    }
    return ColorRef(red) | (ColorRef(green) << 8) | (ColorRef(blue) << 16);
}

// Cells run down each column first: cell 9 is column 1, row 1. Columns 0 to 11 step the hue by 20
// and darken from luminance 210 to 30; the last column runs from white at cell 85 to black at cell
// 91.
ColorRef CColorPickerPopup::PaletteColour(int cell)
{
    const int column = (cell - 1) / kRows;
    const int row = (cell - 1) % kRows;
    if (column == kColumns - 1)
        return HlsToColorRef(0, 240 - 40 * row, 0);
    return HlsToColorRef(20 * column, 210 - 30 * row, 240);
}

// Only an exact match counts, so a colour outside the palette highlights the more-colours cell.
int CColorPickerPopup::InitialHotCell(ColorRef colour, bool transparent, bool hasTransparentRow)
{
    // Without a transparent row there is no cell 0 to highlight.
    if (transparent && hasTransparentRow)
        return kTransparentCell;
    for (int cell = 1; cell <= 91; ++cell)
        if (PaletteColour(cell) == colour)
            return cell;
    return kMoreColoursCell;
}

// Left and Right walk the grid row by row and join its ends through the special cells, forming a
// ring; Up and Down do not wrap. Left from cell 2 gives 85, and Right from 85 gives 85 % 7 + 1 = 2
// again.
int CColorPickerPopup::MoveHotCell(int cell, int key, bool hasTransparentRow)
{
    // The range test matters: by the remainder alone, cell 92 would count as top row and cell 0 as
    // bottom row.
    const bool topRow = IsPaletteCell(cell) && (cell - 1) % kRows == 0;
    const bool bottomRow = IsPaletteCell(cell) && cell % kRows == 0;
    switch (key) {
    case Qt::Key_Left:
        if (cell == kTransparentCell)
            return kMoreColoursCell;
        if (cell == kMoreColoursCell)
            return 91;
        if (cell == 1)
            return hasTransparentRow ? kTransparentCell : kMoreColoursCell;
        if (cell > kRows)
            return cell - kRows;
        return cell + 83;  // 2..7: last column, one row up
    case Qt::Key_Right:
        if (cell == kTransparentCell)
            return 1;
        if (cell == kMoreColoursCell)
            return hasTransparentRow ? kTransparentCell : 1;
        if (cell == 91)
            return kMoreColoursCell;
        if (cell >= 85 && cell <= 90)
            return cell % kRows + 1;  // first column, one row down
        return cell + kRows;
    case Qt::Key_Up:
        if (cell == kMoreColoursCell)
            return 91;
        if (cell == kTransparentCell)
            return cell;
        if (topRow)
            return hasTransparentRow ? kTransparentCell : cell;
        return cell - 1;
    case Qt::Key_Down:
        if (cell == kTransparentCell)
            return 1;
        if (cell == kMoreColoursCell)
            return cell;
        if (bottomRow)
            return kMoreColoursCell;
        return cell + 1;
    default: return cell;
    }
}

QSize CColorPickerPopup::ClientSize(int rowHeight, bool hasTransparentRow)
{
    // The palette starts 2 pixels below the row above it and the more-colours row ends 2 pixels
    // above the bottom: the 4 pixels keep that row from covering the palette's last row.
    return QSize(kColumns * kPitch, kRows * kPitch + rowHeight + (hasTransparentRow ? rowHeight : 0) + 4);
}

// A QRect built from two points includes both corners, hence the extra - 1 at right and bottom.
// Palette cells touch without gaps: cell 9 starts 2 + 18 = 20 pixels from the client's left edge.
// Cell 0 gets a rectangle even without a transparent row, and it then overlaps the palette, so hit
// tests check CellExists first.
QRect CColorPickerPopup::HitRect(int cell, const QRect& client, int rowHeight, bool hasTransparentRow)
{
    if (cell == kTransparentCell)
        return QRect(QPoint(client.left() + 2, client.top() + 2),
                     QPoint(client.left() + client.width() - 2 - 1, client.top() + 2 + rowHeight - 1));
    if (cell == kMoreColoursCell) {
        const int bottom = client.top() + client.height();
        return QRect(QPoint(client.left() + 2, bottom - 2 - rowHeight),
                     QPoint(client.left() + client.width() - 2 - 1, bottom - 2 - 1));
    }
    const int column = (cell - 1) / kRows;
    const int row = (cell - 1) % kRows;
    const int top = PaletteTop(client, rowHeight, hasTransparentRow);
    return QRect(client.left() + 2 + kPitch * column, top + kPitch * row, kPitch, kPitch);
}

// The offset 221 lines the row swatches up with the last palette column: 2 + 12 * 18 + 3. Trimming
// 3 pixels from each side of an 18-pixel cell leaves the same 12 pixels as kSwatch.
QRect CColorPickerPopup::SwatchRect(int cell, const QRect& client, int rowHeight, bool hasTransparentRow)
{
    if (cell == kTransparentCell)
        return QRect(client.left() + 221, client.top() + (rowHeight - kSwatch) / 2 + 2, kSwatch, kSwatch);
    if (cell == kMoreColoursCell) {
        const int bottom = client.top() + client.height();
        return QRect(client.left() + 221, bottom - 2 - (rowHeight + kSwatch) / 2, kSwatch, kSwatch);
    }
    return HitRect(cell, client, rowHeight, hasTransparentRow).adjusted(3, 3, -3, -3);
}

// Opens below the anchor, or above it when the bottom overflows: with the anchor's top at 1000,
// its height 22, a picker 176 high and the desktop's bottom at 1040, 1022 + 176 is too low, so top
// becomes 1000 - 176 = 824. An anchor wholly past an edge puts the picker against that edge.
QRect CColorPickerPopup::PlaceOnDesktop(const QSize& size, const QRect& anchor, const QRect& desktop)
{
    // Edges as the system keeps them: right and bottom one past the last pixel.
    const int anchorLeft = anchor.left(), anchorTop = anchor.top();
    const int anchorRight = anchor.left() + anchor.width(), anchorBottom = anchor.top() + anchor.height();
    const int deskLeft = desktop.left(), deskTop = desktop.top();
    const int deskRight = desktop.left() + desktop.width(), deskBottom = desktop.top() + desktop.height();
    int left = anchorLeft, top = anchorBottom;
    const int width = size.width(), height = size.height();

    if (top + height > deskBottom)
        top = (anchorTop > deskBottom ? deskBottom : anchorTop) - height;
    if (left + width > deskRight) {
        if (anchorLeft > deskRight) {
            left = deskRight - width;
        } else {
            // Beside the anchor the picker need not clear its height, so a picker that was to open
            // below moves up until the tops align. The vertical test has to run first for this.
            left = anchorLeft - width;
            top -= anchor.height();
        }
    }
    if (top < deskTop)
        top = anchorBottom < deskTop ? deskTop : anchorBottom;
    if (left < deskLeft) {
        if (anchorRight < deskLeft) {
            left = deskLeft;
        } else {
            left = anchorRight;
            top -= anchor.height();
        }
    }
    return QRect(left, top, width, height);
}

QRect CColorPickerPopup::ClientRect() const
{
    return QRect(QPoint(kFrame, kFrame), ClientSize(m_rowHeight, m_hasTransparentRow));
}

QRect CColorPickerPopup::CellHitRect(int cell) const
{
    return HitRect(cell, ClientRect(), m_rowHeight, m_hasTransparentRow);
}

QRect CColorPickerPopup::CellSwatchRect(int cell) const
{
    return SwatchRect(cell, ClientRect(), m_rowHeight, m_hasTransparentRow);
}

bool CColorPickerPopup::CellExists(int cell) const
{
    return cell != kTransparentCell || m_hasTransparentRow;
}

// Returns the first cell that contains the point, or -1 in the margins. Without the CellExists
// test, cell 0 would win over the first palette row in a picker that has no transparent row.
int CColorPickerPopup::CellAt(const QPoint& point) const
{
    for (int cell = 0; cell <= kMoreColoursCell; ++cell)
        if (CellExists(cell) && CellHitRect(cell).contains(point))
            return cell;
    return -1;
}

int CColorPickerPopup::DoModal()
{
    // The row height follows the font's point size, at least 18 pixels.
    const int dpi = std::max(1, logicalDpiY());
    // At 96 dpi this is 15 * 72 / 96 = 11, raised to 18; at 48 dpi it is 22. The layout calls
    // below depend on this value, so it is set first.
    m_rowHeight = std::max(18, kFontPixelHeight * 72 / dpi);
    m_hotCell = InitialHotCell(m_colour, m_transparent, m_hasTransparentRow);
    const QSize client = ClientSize(m_rowHeight, m_hasTransparentRow);
    const QSize size(client.width() + 2 * kFrame, client.height() + 2 * kFrame);
    QScreen* screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    setGeometry(PlaceOnDesktop(size, m_anchor, desktop));
    return exec();
}

void CColorPickerPopup::SetHotCell(int cell)
{
    if (cell == m_hotCell)
        return;
    // Only the two cells whose highlight changes are repainted.
    update(CellHitRect(m_hotCell).united(CellHitRect(cell)));
    // Changed last, because the repaint above needs the old cell's rectangle.
    m_hotCell = cell;
}

// The result is stored before accept(), since the caller reads it once DoModal returns. The
// transparent cell also stores white, so only IsTransparent tells it from cell 85.
void CColorPickerPopup::PickHotCell()
{
    if (m_hotCell == kMoreColoursCell) {
        PickMoreColours();
        return;
    }
    m_colour = m_hotCell == kTransparentCell ? 0xFFFFFF : PaletteColour(m_hotCell);
    m_transparent = m_hotCell == kTransparentCell;
    accept();
}

// DoModal cannot return before this handler does, so the done() call after the nested dialog
// decides its result. Cancelling leaves the colour and the transparent flag as they were.
void CColorPickerPopup::PickMoreColours()
{
    // The popup gives up the pointer while the colour dialog is open.
    hide();
    // Parented to the picker's own parent, as the picker is hidden by now.
    QColorDialog dialog(ColorFromColorRef(m_colour), parentWidget());
    if (dialog.exec() == QDialog::Accepted) {
        const QColor chosen = dialog.selectedColor();
        m_colour = ColorRef(chosen.red()) | (ColorRef(chosen.green()) << 8) | (ColorRef(chosen.blue()) << 16);
        m_transparent = false;
        done(QDialog::Accepted);
    } else {
        done(QDialog::Rejected);
    }
}

void CColorPickerPopup::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: SetHotCell(MoveHotCell(m_hotCell, event->key(), m_hasTransparentRow)); return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: PickHotCell(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// A popup window also receives presses outside itself, at positions beyond rect(). A right press
// closes the picker only from there; inside it is ignored.
void CColorPickerPopup::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const bool outside = !rect().contains(point);
    if (event->button() == Qt::RightButton) {
        if (outside)
            reject();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (outside) {
        // Read before closing and signalled after it, so directly connected slots run with the
        // picker already hidden.
        const QPoint screenPoint = event->globalPosition().toPoint();
        reject();
        Q_EMIT closedByOutsideClick(screenPoint.x(), screenPoint.y());
        return;
    }
    // Picks the highlighted cell, and only if the pointer is on it: a press in the margin does
    // nothing even while a cell is highlighted.
    if (CellExists(m_hotCell) && CellHitRect(m_hotCell).contains(point))
        PickHotCell();
}

// Relies on the mouse tracking set in the constructor; otherwise moves would arrive only with a
// button held. Away from the cells the last highlight stays.
void CColorPickerPopup::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    const QPoint point = event->position().toPoint();
    if (!ClientRect().contains(point))
        return;
    const int cell = CellAt(point);
    if (cell >= 0)
        SetHotCell(cell);
}

// The highlight is filled after the background but before the rows and palette, so that text and
// swatches stay visible on it.
void CColorPickerPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(160, 160, 160));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle, hence the - 1
    // here and on the swatches.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(m_font);
    if (CellExists(m_hotCell))
        painter.fillRect(CellHitRect(m_hotCell), ColorFromColorRef(kHotFill));
    if (m_hasTransparentRow)
        PaintTransparentRow(painter);
    PaintMoreColoursRow(painter);
    PaintPalette(painter);
}

void CColorPickerPopup::PaintTransparentRow(QPainter& painter)
{
    painter.setPen(Qt::black);
    painter.drawText(CellHitRect(kTransparentCell), Qt::AlignCenter | Qt::TextSingleLine,
                     LoadLangString("OrvendPDF", kTransparentTextId));
    const QRect swatch = CellSwatchRect(kTransparentCell);
    painter.setBrush(Qt::white);
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(ColorFromColorRef(kNoColourCross), 3));
    painter.drawLine(swatch.left() + 1, swatch.bottom() - 1, swatch.right() - 2, swatch.top() + 2);
    painter.setPen(ColorFromColorRef(kSwatchFrame));
    // The other two paint methods outline swatches they have already filled; a white brush left
    // set would cover those colours.
    painter.setBrush(Qt::NoBrush);
    // Drawn again because the 3-pixel line can run over the frame.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void CColorPickerPopup::PaintMoreColoursRow(QPainter& painter)
{
    painter.setPen(Qt::black);
    painter.drawText(CellHitRect(kMoreColoursCell), Qt::AlignCenter | Qt::TextSingleLine,
                     LoadLangString("OrvendPDF", kMoreColoursTextId));
    const QRect swatch = CellSwatchRect(kMoreColoursCell);
    // Shows the current m_colour, which does not follow the highlight.
    painter.fillRect(swatch, ColorFromColorRef(m_colour));
    painter.setPen(ColorFromColorRef(kSwatchFrame));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

// A highlighted cell shows as a 3-pixel rim around its 12-pixel swatch.
void CColorPickerPopup::PaintPalette(QPainter& painter)
{
    painter.setPen(ColorFromColorRef(kSwatchFrame));
    for (int cell = 1; cell <= 91; ++cell) {
        const QRect swatch = CellSwatchRect(cell);
        painter.fillRect(swatch, ColorFromColorRef(PaletteColour(cell)));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
}
