#pragma once
// The drop-down palette that opens under a colour button: 91 colours in 13 columns of 7, an
// optional transparent (no colour) row on top and a more-colours row at the bottom that opens
// the colour dialog. It is modal, holds the pointer and closes on a click outside itself,
// telling its owner where that click landed.
#include <QDialog>
#include <QFont>
#include <QRect>

#include "uikit/DrawingHelpers.h"

class CColorPickerPopup : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTransparentCell = 0;
    static constexpr int kMoreColoursCell = 92;
    static constexpr int kColumns = 13;
    static constexpr int kRows = 7;
    static constexpr int kPitch = 18;

    // anchor: the screen rectangle of the button the picker opens from.
    CColorPickerPopup(QWidget* parent, const QRect& anchor, bool hasTransparentRow);

    // In: the colour to highlight; out: the chosen colour (0x00BBGGRR).
    void SetColor(ColorRef colour) { m_colour = colour; }
    ColorRef GetColor() const { return m_colour; }
    // In: the current state is "no colour"; out: the transparent cell was chosen.
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    bool IsTransparent() const { return m_transparent; }

    // Shows the picker under its anchor and waits: QDialog::Accepted after a choice, Rejected
    // after Escape, a click outside, or a cancelled colour dialog.
    int DoModal();

    int HotCell() const { return m_hotCell; }
    int RowHeight() const { return m_rowHeight; }
    // The client area (palette and rows) inside the window's frame.
    QRect ClientRect() const;

    // The palette colour of a cell (1..91), from hue, luminance and saturation on a 0..240 scale.
    static ColorRef PaletteColour(int cell);
    static ColorRef HlsToColorRef(int hue, int luminance, int saturation);
    // The cell the hot cell moves to for an arrow key.
    static int MoveHotCell(int cell, int key, bool hasTransparentRow);
    // The cell highlighted when the picker opens for colour.
    static int InitialHotCell(ColorRef colour, bool transparent, bool hasTransparentRow);
    // Hit and swatch rectangles of a cell, in client coordinates relative to client.
    static QRect HitRect(int cell, const QRect& client, int rowHeight, bool hasTransparentRow);
    static QRect SwatchRect(int cell, const QRect& client, int rowHeight, bool hasTransparentRow);
    // Client size: 13 × 18 wide, 7 × 18 + the row heights high.
    static QSize ClientSize(int rowHeight, bool hasTransparentRow);
    // Where the picker goes: top-left at the anchor's bottom-left, moved to stay on the desktop.
    static QRect PlaceOnDesktop(const QSize& size, const QRect& anchor, const QRect& desktop);

Q_SIGNALS:
    // The picker closed because of a left click outside it, at this screen position.
    void closedByOutsideClick(int screenX, int screenY);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRect CellHitRect(int cell) const;
    QRect CellSwatchRect(int cell) const;
    int CellAt(const QPoint& point) const;
    bool CellExists(int cell) const;
    void SetHotCell(int cell);
    void PickHotCell();
    void PickMoreColours();
    void PaintTransparentRow(QPainter& painter);
    void PaintMoreColoursRow(QPainter& painter);
    void PaintPalette(QPainter& painter);

    QRect m_anchor;
    bool m_hasTransparentRow;
    ColorRef m_colour = 0;
    bool m_transparent = false;
    QFont m_font;
    int m_rowHeight = 9;
    int m_hotCell = 0;
};
