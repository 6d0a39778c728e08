#pragma once
// Internal to the engine: where the viewer puts each page, in document pixels. Plain arithmetic
// over the page sizes; no MuPDF and no host.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/EngineTypes.h"

namespace orvend::engine {

// A page's size in points (its visible box, the page's own rotation not applied) and its own
// rotation in quarter turns.
struct PageGeometry {
    float left = 0;  // the visible box's lower-left corner in page space
    float bottom = 0;
    float width = 612;
    float height = 792;
    int rotation = 0;
    bool operator==(const PageGeometry&) const = default;
};

// A rectangle in document pixels; 64 bits so that long documents at high zoom do not overflow.
struct DocRect {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Intersects(int64_t l, int64_t t, int64_t r, int64_t b) const
    {
        return left < r && l < right && top < b && t < bottom;
    }
};

struct LayoutSettings {
    int mode = 1;  // PD_PageLayout
    bool thumbnails = false;  // grid of cells with room for a page number
    int viewRotation = 0;  // quarter turns
    double scaleX = 1.0;  // pixels per point
    double scaleY = 1.0;
    int gap = 8;
    int margin = 18;
    int clientWidth = 0;  // thumbnails: the grid's column count depends on it
    int shownPage = 0;  // single-page layouts: the page whose page (pair) is shown
};

class ViewerLayout {
public:
    // Room around and below a thumbnail inside its cell (the page number goes below).
    static constexpr int kThumbnailPadding = 6;
    static constexpr int kThumbnailLabelHeight = 18;

    void Build(const std::vector<PageGeometry>& pages, const LayoutSettings& settings);

    int64_t Width() const { return m_width; }
    int64_t Height() const { return m_height; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }

    // False for pages out of range or not laid out (the single-page layouts show one row).
    bool IsLaidOut(int page) const;
    DocRect PageRect(int page) const;
    DocRect Bounds(int page) const;

    // The first page of the row holding the page (single-page layouts turn by rows).
    int FirstPageOfRow(int page) const;
    int PagesPerRow() const { return m_pagesPerRow; }
    // The laid-out pages whose bounds meet the rectangle, ascending.
    std::vector<int> PagesIn(int64_t left, int64_t top, int64_t right, int64_t bottom) const;
    // The bytes the layout holds for its pages and rows.
    size_t HeldBytes() const;

    // The zoom of a fit mode (PD_ZoomMode 3, 4, 5, 7) for the client area of the settings, at
    // that resolution (zoom 1 shows a point as dpi / 72 pixels); 0 when there is nothing to fit.
    // Taken over every page of the document, so it does not change while scrolling.
    static double FitZoom(const std::vector<PageGeometry>& pages, const LayoutSettings& settings, int mode,
                          int clientHeight, double dpiX, double dpiY);

    // The page's size in points as shown (turned by its rotation plus the view's).
    static void TurnedSize(const PageGeometry& page, int viewRotation, double* width, double* height);

private:
    struct Row {
        int64_t top = 0, bottom = 0;
        int firstPage = 0, lastPage = 0;
    };
    // A page's rectangle only: its bounds are the rectangle itself in rows, and in a thumbnail
    // grid its cell, worked out from its row and column (CellOf). A book of thousands of pages is
    // laid out once for the page view and once for the strip, for as long as it is open.
    struct Placed {
        DocRect page;
        bool laidOut = false;
    };

    void BuildRows(const std::vector<PageGeometry>& pages, const LayoutSettings& settings);
    void BuildGrid(const std::vector<PageGeometry>& pages, const LayoutSettings& settings);
    int RowPages(const LayoutSettings& settings) const;
    // The cell of a page laid out in the thumbnail grid.
    DocRect CellOf(int page) const;

    std::vector<Placed> m_pages;
    std::vector<Row> m_rows;
    int64_t m_width = 0;
    int64_t m_height = 0;
    int m_pagesPerRow = 1;
    // The thumbnail grid's cells (a cell width of 0: rows, where a page's bounds are the page).
    int64_t m_cellWidth = 0;
    int64_t m_cellStep = 0;  // from one cell's left to the next one's: the width and the gap
    int64_t m_gridLeft = 0;
};

}  // namespace orvend::engine
