#pragma once
// The tile grid of the poster overview: which tile lies under a point of the overview, where a
// tile lies in it, and the tile the pointer is over and the one the user picked. The overview
// stands for the whole enlarged page; neighbouring tiles share a strip as wide as the overlap.
#include <QPoint>
#include <QRect>
#include <QSize>

class CPosterTiles {
public:
    // The grid of the page the overview shows; a selection made on another grid is carried over
    // by its number (tiles run across, then down), or moves to the last tile when it no longer
    // exists.
    void SetGrid(int columns, int rows);
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    // A grid of one tile has nothing to pick.
    bool IsTiled() const { return m_columns * m_rows > 1; }

    // The tile under point of an overview of size area whose overlap strip is overlap pixels.
    QPoint HitTestTile(const QPoint& point, const QSize& area, const QSize& overlap) const;
    // The tile's rectangle in that overview, both overlap strips included.
    QRect GetPreviewTileRect(const QPoint& tile, const QSize& area, const QSize& overlap) const;

    // (-1, -1): none.
    QPoint Hover() const { return m_hover; }
    QPoint Selected() const { return m_selected; }
    bool SetHover(const QPoint& tile);
    bool Select(const QPoint& tile);
    // Brings the selection into the current grid.
    void ClampSelectedTile();

private:
    int m_columns = 1;
    int m_rows = 1;
    QPoint m_hover{-1, -1};
    QPoint m_selected{-1, -1};
    // The grid the selection was made on; 0: none yet.
    int m_selectedColumns = 0;
    int m_selectedRows = 0;
};
