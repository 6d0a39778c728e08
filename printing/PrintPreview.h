#pragma once
// The print dialog's live preview: one planned sheet as it will print (pages, borders, cut marks,
// labels, grey), fitted into the control. The sheet is recorded with the engine when it is
// asked for and drawn into a picture on the preview's own thread; until that picture arrives the
// last one stays on screen. In the poster mode it shows either the whole enlarged page with its
// tile grid, where the pointer frames a tile and a click picks one, or the picked tile alone as
// it prints; a double click goes from one to the other.
#include <QImage>
#include <QSizeF>
#include <QWidget>

#include <memory>

#include "printing/PosterTiles.h"
#include "printing/PrintPlan.h"

class CPreviewWorker;
class IPD_Document;

class CPrintPreview : public QWidget {
    Q_OBJECT

public:
    explicit CPrintPreview(QWidget* parent = nullptr);
    ~CPrintPreview() override;

    // Shows sheet (sheetSize in points) of document; name is the document name of labels.
    void ShowSheet(IPD_Document* document, const PrintSheet& sheet, const QSizeF& sheetSize,
                   const PrintSettings& settings, const QString& name);
    // An empty paper: nothing to print.
    void ShowEmpty(const QSizeF& sheetSize);

    // The picture on screen and whether it is the one last asked for.
    QImage Picture() const { return m_picture; }
    bool IsCurrent() const { return m_shownRequest == m_request; }
    // Where the paper lies in the control.
    QRect PaperRect() const;

    // Tall enough that a sheet of several pages stays legible where the screen has the room; the
    // option pages below the mode buttons are shorter than the dialog's other column.
    QSize sizeHint() const override { return QSize(340, 480); }

    // The poster mode with the tile grid of the page shown (overlap in points); a selection made
    // on another grid is carried over. Off: no grid and no tile picking.
    void SetPosterGrid(bool poster, int columns, int rows, double overlap);
    bool IsPosterMode() const { return m_poster; }
    // Whether the picked tile is shown alone rather than the whole page with its grid.
    bool IsTileZoomed() const { return m_tileZoom; }
    const CPosterTiles& Tiles() const { return m_tiles; }
    void SelectTile(const QPoint& tile) { m_tiles.Select(tile); }
    // Where a tile of the overview lies in the control.
    QRect TileRect(const QPoint& tile) const;

Q_SIGNALS:
    // The picture asked for last is on screen.
    void pictureShown();
    // A double click went from the overview to one tile or back.
    void tileZoomToggled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Request();
    void Receive(int request, const QImage& image);
    bool ShowsOverview() const { return m_poster && !m_tileZoom && m_tiles.IsTiled(); }
    QSize OverlapPixels() const;
    QPoint TileUnder(const QPoint& point) const;
    // Repaints the old and the new tile after the hover or the selection moved.
    void UpdateTiles(const QPoint& before, const QPoint& after);
    void PaintOverview(QPainter& painter, const QRect& paper) const;

    IPD_Document* m_document = nullptr;
    PrintSheet m_sheet;
    QSizeF m_sheetSize;
    PrintSettings m_settings;
    QString m_name;
    bool m_empty = true;
    int m_request = 0;
    int m_shownRequest = 0;
    QImage m_picture;
    std::unique_ptr<CPreviewWorker> m_worker;
    bool m_poster = false;
    bool m_tileZoom = false;
    double m_overlap = 0;  // points
    CPosterTiles m_tiles;
};
