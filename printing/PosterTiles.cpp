#include "printing/PosterTiles.h"

#include <algorithm>

namespace {

// The tile along one axis: the first overlap strip belongs to the first tile alone.
int TileAt(int at, int length, int overlap, int count)
{
    if (at < overlap || length <= overlap)
        return 0;
    const int tile = static_cast<int>(static_cast<double>(at - overlap) / (length - overlap) * count);
    return std::clamp(tile, 0, count - 1);
}

}  // namespace

void CPosterTiles::SetGrid(int columns, int rows)
{
    m_columns = std::max(1, columns);
    m_rows = std::max(1, rows);
    if (m_hover.x() >= m_columns || m_hover.y() >= m_rows)
        m_hover = QPoint(-1, -1);
    ClampSelectedTile();
}

QPoint CPosterTiles::HitTestTile(const QPoint& point, const QSize& area, const QSize& overlap) const
{
    return QPoint(TileAt(point.x(), area.width(), overlap.width(), m_columns),
                  TileAt(point.y(), area.height(), overlap.height(), m_rows));
}

QRect CPosterTiles::GetPreviewTileRect(const QPoint& tile, const QSize& area, const QSize& overlap) const
{
    const int spanX = area.width() - overlap.width();
    const int spanY = area.height() - overlap.height();
    const int left = tile.x() * spanX / m_columns;
    const int right = spanX * (tile.x() + 1) / m_columns + overlap.width();
    const int top = tile.y() * spanY / m_rows;
    const int bottom = spanY * (tile.y() + 1) / m_rows + overlap.height();
    return QRect(left, top, right - left, bottom - top);
}

bool CPosterTiles::SetHover(const QPoint& tile)
{
    if (tile == m_hover)
        return false;
    m_hover = tile;
    return true;
}

bool CPosterTiles::Select(const QPoint& tile)
{
    if (m_selectedColumns == 0) {
        m_selectedColumns = m_columns;
        m_selectedRows = m_rows;
    }
    if (tile == m_selected)
        return false;
    m_selected = tile;
    return true;
}

void CPosterTiles::ClampSelectedTile()
{
    if (m_selected.x() == -1 && m_selected.y() == -1)
        return;
    if (m_selectedColumns == 0) {
        m_selectedColumns = m_columns;
        m_selectedRows = m_rows;
    }
    const int number = m_selected.y() * m_selectedColumns + m_selected.x();
    if (number < m_columns * m_rows)
        m_selected = QPoint(number % m_columns, number / m_columns);
    else
        m_selected = QPoint(m_columns - 1, m_rows - 1);
    m_selectedColumns = m_columns;
    m_selectedRows = m_rows;
}
