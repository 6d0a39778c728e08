/*
 * Turns page sizes and view settings into pixel rectangles for the pages of a scrolling view.
 * Build drops the previous result and then fills the placed pages and the row list, either as
 * reading rows of one or two pages or as a grid of equal thumbnail cells. The lookups by page or
 * by area read what the last Build stored, so they are current only after a new Build when sizes
 * or settings change. FitZoom stands apart: it works out a zoom from the sizes and settings passed
 * in and touches no stored layout.
 */
#include "engine/ViewerLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/IPD_Viewer.h"

namespace orvend::engine {
namespace {

struct PixelSize {
    int64_t width = 1, height = 1;
};

// The page is turned before it is scaled, so the horizontal scale applies to the width as seen on
// screen. Each side is at least 1 pixel, so even a page of size zero gets a rectangle with an
// area.
PixelSize SizeInPixels(const PageGeometry& page, const LayoutSettings& settings)
{
    double width = 0, height = 0;
    ViewerLayout::TurnedSize(page, settings.viewRotation, &width, &height);
    PixelSize size;
    size.width = std::max<int64_t>(1, std::llround(width * settings.scaleX));
    size.height = std::max<int64_t>(1, std::llround(height * settings.scaleY));
    return size;
}

// Facing counts as well: like the single page mode it lays out just one row, which may hold two
// pages.
bool IsSinglePageMode(int mode)
{
    return mode == PD_LAYOUT_SINGLE_PAGE || mode == PD_LAYOUT_FACING;
}

}  // namespace

void ViewerLayout::TurnedSize(const PageGeometry& page, int viewRotation, double* width, double* height)
{
    // Only an odd sum of quarter turns swaps the sides. Adding 2 before the second remainder
    // handles negative sums: −1 % 2 is −1 in C++, which becomes 1 and so counts as sideways.
    const bool sideways = ((page.rotation + viewRotation) % 2 + 2) % 2 == 1;
    *width = sideways ? page.height : page.width;
    *height = sideways ? page.width : page.height;
}

int ViewerLayout::RowPages(const LayoutSettings& settings) const
{
    return (settings.mode == PD_LAYOUT_FACING || settings.mode == PD_LAYOUT_CONTINUOUS_FACING) ? 2 : 1;
}

void ViewerLayout::Build(const std::vector<PageGeometry>& pages, const LayoutSettings& settings)
{
    m_pages.assign(pages.size(), Placed{});
    m_rows.clear();
    m_width = m_height = 0;
    // A cell width of 0 tells Bounds that there is no grid; left over from an earlier thumbnail
    // layout, it would make Bounds return cells for reading rows.
    m_cellWidth = m_cellStep = m_gridLeft = 0;
    // Both builders clamp against the page count and need at least one page.
    if (pages.empty())
        return;
    if (settings.thumbnails)
        BuildGrid(pages, settings);
    else
        BuildRows(pages, settings);
}

// Works in two passes: the column widths must be known over all pages laid out before a page can
// be placed across.
void ViewerLayout::BuildRows(const std::vector<PageGeometry>& pages, const LayoutSettings& settings)
{
    const int count = static_cast<int>(pages.size());
    m_pagesPerRow = RowPages(settings);
    int first = 0, end = count;
    if (IsSinglePageMode(settings.mode)) {
        const int shown = std::clamp(settings.shownPage, 0, count - 1);
        // Goes back to the start of the pair: with two pages per row, shown page 5 gives first 4
        // and end 6. Pages outside this range keep their blank entry and are not laid out.
        first = shown - shown % m_pagesPerRow;
        end = std::min(count, first + m_pagesPerRow);
    }
    // Holds only the pages from first on, hence the index i - first below.
    std::vector<PixelSize> sizes(end - first);
    int64_t leftWidth = 0, rightWidth = 0;
    for (int i = first; i < end; ++i) {
        sizes[i - first] = SizeInPixels(pages[i], settings);
        int64_t& column = (i % m_pagesPerRow == 0) ? leftWidth : rightWidth;
        column = std::max(column, sizes[i - first].width);
    }
    const int64_t margin = settings.margin, gap = settings.gap;
    // Without a right column, as for a lone last page in facing mode, no gap is added.
    const int64_t contentWidth = leftWidth + (rightWidth > 0 ? gap + rightWidth : 0);
    m_width = 2 * margin + contentWidth;

    m_rows.reserve((end - first + m_pagesPerRow - 1) / m_pagesPerRow);
    int64_t y = margin;
    for (int rowStart = first; rowStart < end; rowStart += m_pagesPerRow) {
        const int rowEnd = std::min(end, rowStart + m_pagesPerRow);
        int64_t rowHeight = 0;
        for (int i = rowStart; i < rowEnd; ++i)
            rowHeight = std::max(rowHeight, sizes[i - first].height);
        for (int i = rowStart; i < rowEnd; ++i) {
            const PixelSize& size = sizes[i - first];
            int64_t x = 0;
            if (m_pagesPerRow == 1)
                x = margin + (contentWidth - size.width) / 2;
            else if (i == rowStart)  // left of the spine, flush with it
                x = margin + leftWidth - size.width;
            else
                x = margin + leftWidth + gap;
            const int64_t top = y + (rowHeight - size.height) / 2;
            Placed& placed = m_pages[i];
            placed.page = DocRect{x, top, x + size.width, top + size.height};
            placed.laidOut = true;
        }
        // The last page is stored inclusively, unlike rowEnd; PagesIn loops up to and including
        // it.
        m_rows.push_back(Row{y, y + rowHeight, rowStart, rowEnd - 1});
        y += rowHeight + gap;
    }
    // The loop added a gap after the last row too; it is taken off again.
    m_height = y - gap + margin;
}

// All cells share one size, taken from the widest and the highest page, so a cell's place follows
// from the page index alone (CellOf).
void ViewerLayout::BuildGrid(const std::vector<PageGeometry>& pages, const LayoutSettings& settings)
{
    const int count = static_cast<int>(pages.size());
    std::vector<PixelSize> sizes(count);
    int64_t maxWidth = 0, maxHeight = 0;
    for (int i = 0; i < count; ++i) {
        sizes[i] = SizeInPixels(pages[i], settings);
        maxWidth = std::max(maxWidth, sizes[i].width);
        maxHeight = std::max(maxHeight, sizes[i].height);
    }
    const int64_t margin = settings.margin, gap = settings.gap;
    const int64_t cellWidth = maxWidth + 2 * kThumbnailPadding;
    const int64_t cellHeight = kThumbnailPadding + maxHeight + kThumbnailLabelHeight;
    // n columns need only n - 1 gaps, so one gap is added to let each column count as cell plus
    // gap. With a client width of 500, margin and gap 10 and cells of 150, room is 490 and 490 /
    // 160 gives 3 columns. A window too narrow for one cell still gets one.
    const int64_t room = settings.clientWidth - 2 * margin + gap;
    const int columns = static_cast<int>(std::clamp<int64_t>(room / (cellWidth + gap), 1, count));
    m_pagesPerRow = columns;
    m_width = 2 * margin + columns * cellWidth + (columns - 1) * gap;
    m_cellWidth = cellWidth;
    m_cellStep = cellWidth + gap;
    m_gridLeft = margin;
    m_rows.reserve((count + columns - 1) / columns);
    int64_t y = margin;
    for (int rowStart = 0; rowStart < count; rowStart += columns) {
        const int rowEnd = std::min(count, rowStart + columns);
        for (int i = rowStart; i < rowEnd; ++i) {
            const int64_t cellLeft = margin + (i - rowStart) * (cellWidth + gap);
            Placed& placed = m_pages[i];
            const int64_t left = cellLeft + (cellWidth - sizes[i].width) / 2;
            const int64_t top = y + kThumbnailPadding + (maxHeight - sizes[i].height) / 2;
            placed.page = DocRect{left, top, left + sizes[i].width, top + sizes[i].height};
            placed.laidOut = true;
        }
        m_rows.push_back(Row{y, y + cellHeight, rowStart, rowEnd - 1});
        y += cellHeight + gap;
    }
    m_height = y - gap + margin;
}

bool ViewerLayout::IsLaidOut(int page) const
{
    return page >= 0 && page < PageCount() && m_pages[page].laidOut;
}

DocRect ViewerLayout::PageRect(int page) const
{
    return IsLaidOut(page) ? m_pages[page].page : DocRect{};
}

// In the grid this is the whole cell with its padding and label, otherwise the page itself;
// PagesIn therefore finds a thumbnail whose label alone is in the area.
DocRect ViewerLayout::Bounds(int page) const
{
    if (!IsLaidOut(page))
        return DocRect{};
    return m_cellWidth > 0 ? CellOf(page) : m_pages[page].page;
}

DocRect ViewerLayout::CellOf(int page) const
{
    // Every page of the grid is laid out, a row of m_pagesPerRow cells after another.
    const Row& row = m_rows[page / m_pagesPerRow];
    const int64_t left = m_gridLeft + (page - row.firstPage) * m_cellStep;
    return DocRect{left, row.top, left + m_cellWidth, row.bottom};
}

// Counts capacity rather than size, since the vectors keep their memory when a smaller layout
// follows.
size_t ViewerLayout::HeldBytes() const
{
    return m_pages.capacity() * sizeof(Placed) + m_rows.capacity() * sizeof(Row);
}

int ViewerLayout::FirstPageOfRow(int page) const
{
    if (page < 0)
        return 0;
    // With 3 pages per row, page 7 gives 6. The lower limit of 1 keeps the remainder from dividing
    // by zero.
    return page - page % std::max(1, m_pagesPerRow);
}

// Returns the pages in ascending order. A row that ends exactly at top or starts exactly at bottom
// is left out; within a row each page is tested by itself, as it may be narrower or lower than its
// row.
std::vector<int> ViewerLayout::PagesIn(int64_t left, int64_t top, int64_t right, int64_t bottom) const
{
    std::vector<int> found;
    // Rows are ordered from the top: skip those ending above the area.
    auto row = std::partition_point(m_rows.begin(), m_rows.end(), [top](const Row& r) { return r.bottom <= top; });
    for (; row != m_rows.end() && row->top < bottom; ++row) {
        for (int i = row->firstPage; i <= row->lastPage; ++i) {
            if (Bounds(i).Intersects(left, top, right, bottom))
                found.push_back(i);
        }
    }
    return found;
}

// Fits the widest left and right columns and the highest page among all those passed, so one zoom
// suits every one of them. Returns 0 when there is nothing to fit or the mode is not a fitting
// one.
double ViewerLayout::FitZoom(const std::vector<PageGeometry>& pages, const LayoutSettings& settings, int mode,
                             int clientHeight, double dpiX, double dpiY)
{
    if (pages.empty() || dpiX <= 0 || dpiY <= 0)
        return 0;
    const bool pairs =
        !settings.thumbnails && (settings.mode == PD_LAYOUT_FACING || settings.mode == PD_LAYOUT_CONTINUOUS_FACING);
    double leftWidth = 0, rightWidth = 0, height = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        double w = 0, h = 0;
        TurnedSize(pages[i], settings.viewRotation, &w, &h);
        double& column = (pairs && i % 2 == 1) ? rightWidth : leftWidth;
        column = std::max(column, w);
        height = std::max(height, h);
    }
    if (leftWidth <= 0 || height <= 0)
        return 0;
    // Fitting the window drops the margins only; the gap between facing pages and the thumbnail
    // padding and label still take their room.
    const bool edgeToEdge = mode == PD_ZOOM_FIT_WINDOW;
    double spareX = edgeToEdge ? 0 : 2.0 * settings.margin;
    double spareY = edgeToEdge ? 0 : 2.0 * settings.margin;
    if (rightWidth > 0)
        spareX += settings.gap;
    if (settings.thumbnails) {
        spareX += 2.0 * kThumbnailPadding;
        spareY += kThumbnailPadding + kThumbnailLabelHeight;
    }
    // At least 1 pixel is assumed, so a window smaller than its margins still gives a zoom above
    // 0.
    const double availableWidth = std::max(1.0, settings.clientWidth - spareX);
    const double availableHeight = std::max(1.0, clientHeight - spareY);
    // Page sizes are in points, 72 to the inch: 612 points at 96 dpi are 816 pixels, so a client
    // width of 836 with margins of 10 gives a zoom of 1.
    const double byWidth = availableWidth / ((leftWidth + rightWidth) * dpiX / 72.0);
    const double byHeight = availableHeight / (height * dpiY / 72.0);
    switch (mode) {
    case PD_ZOOM_FIT_WIDTH: return byWidth;
    case PD_ZOOM_FIT_HEIGHT: return byHeight;
    case PD_ZOOM_FIT_PAGE:
    case PD_ZOOM_FIT_WINDOW: return std::min(byWidth, byHeight);
    default: return 0;
    }
}

}  // namespace orvend::engine
