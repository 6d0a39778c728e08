#include "printing/PrintPreview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "printing/PreviewWorker.h"
#include "printing/PrintSheetDrawing.h"

namespace {

constexpr int kMargin = 10;  // free space around the paper
const QColor kGround(240, 240, 240);
const QColor kFrame(158, 158, 158);
const QColor kGridLine(150, 150, 150);
const QColor kHoverFrame(128, 128, 128);
const QColor kSelectedFrame(96, 96, 96);
const QPoint kNoTile(-1, -1);

// A 1-pixel line with every other pixel set.
QPen DottedPen()
{
    QPen pen(kGridLine, 1);
    pen.setCosmetic(true);
    pen.setDashPattern({1, 1});
    return pen;
}

}  // namespace

CPrintPreview::CPrintPreview(QWidget* parent) : QWidget(parent)
{
    QPointer<CPrintPreview> self(this);
    m_worker = std::make_unique<CPreviewWorker>([self](int request, const QImage& image) {
        // Back to the UI thread; a preview that is gone by then is not told.
        if (self)
            QMetaObject::invokeMethod(
                self.data(), [self, request, image] {
                    if (self)
                        self->Receive(request, image);
                },
                Qt::QueuedConnection);
    });
    setMouseTracking(true);
}

// The worker is stopped and joined before the rest of the preview goes.
CPrintPreview::~CPrintPreview() = default;

void CPrintPreview::ShowSheet(IPD_Document* document, const PrintSheet& sheet, const QSizeF& sheetSize,
                              const PrintSettings& settings, const QString& name)
{
    m_document = document;
    m_sheet = sheet;
    m_sheetSize = sheetSize;
    m_settings = settings;
    m_name = name;
    m_empty = false;
    Request();
}

void CPrintPreview::ShowEmpty(const QSizeF& sheetSize)
{
    m_sheetSize = sheetSize;
    m_empty = true;
    m_document = nullptr;
    ++m_request;
    m_shownRequest = m_request;
    m_picture = QImage();
    update();
    Q_EMIT pictureShown();
}

QRect CPrintPreview::PaperRect() const
{
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (m_sheetSize.width() <= 0 || m_sheetSize.height() <= 0 || area.isEmpty())
        return QRect();
    const double zoom = std::min(area.width() / m_sheetSize.width(), area.height() / m_sheetSize.height());
    const QSize size(std::max(1, static_cast<int>(m_sheetSize.width() * zoom)),
                     std::max(1, static_cast<int>(m_sheetSize.height() * zoom)));
    return QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

// The sheet is recorded here, where the document lives; the worker only draws the recording.
void CPrintPreview::Request()
{
    ++m_request;
    const QRect paper = PaperRect();
    if (m_empty || !m_document || paper.isEmpty()) {
        update();
        return;
    }
    EngineRef<IPD_SheetRecorder> recorder(PDSDK_NewSheetRecorder());
    if (!recorder || !PrintSheetDrawing::Draw(recorder.get(), m_document, m_sheet, m_sheetSize, m_settings, m_name))
        return;
    IPD_SheetPicture* picture = recorder->TakeSheet();
    const double ratio = devicePixelRatioF();
    const QSize pixels(std::max(1, qRound(paper.width() * ratio)), std::max(1, qRound(paper.height() * ratio)));
    const float zoom = static_cast<float>(pixels.width() / m_sheetSize.width());
    m_worker->Submit(m_request, picture, pixels, zoom, m_settings.grey);
}

void CPrintPreview::Receive(int request, const QImage& image)
{
    if (request != m_request)
        return;  // an older sheet: a newer one is on its way
    m_picture = image;
    m_picture.setDevicePixelRatio(devicePixelRatioF());
    m_shownRequest = request;
    update();
    Q_EMIT pictureShown();
}

void CPrintPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kGround);
    const QRect paper = PaperRect();
    if (paper.isEmpty())
        return;
    painter.fillRect(paper, Qt::white);
    if (!m_empty && !m_picture.isNull())
        painter.drawImage(paper, m_picture);
    painter.setPen(kFrame);
    painter.drawRect(paper.adjusted(-1, -1, 0, 0));
    if (ShowsOverview())
        PaintOverview(painter, paper);
}

// The picked and the hovered tile are framed first; the grid lines then stay out of the frames.
void CPrintPreview::PaintOverview(QPainter& painter, const QRect& paper) const
{
    QRegion gridClip(rect());
    for (const auto& [tile, colour] : {std::pair(m_tiles.Selected(), kSelectedFrame), std::pair(m_tiles.Hover(), kHoverFrame)}) {
        if (tile == kNoTile)
            continue;
        const QRect r = TileRect(tile);
        painter.setPen(DottedPen());
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(colour);
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
        gridClip -= QRegion(r.adjusted(-1, -1, 1, 1));
    }
    painter.setClipRegion(gridClip);
    painter.setPen(DottedPen());
    const QSize overlap = OverlapPixels();
    const int spanX = paper.width() - overlap.width(), spanY = paper.height() - overlap.height();
    for (int i = 1; i < m_tiles.Columns(); ++i) {
        const int x = paper.left() + spanX * i / m_tiles.Columns();
        painter.drawLine(x, paper.top(), x, paper.bottom());
    }
    for (int j = 1; j < m_tiles.Rows(); ++j) {
        const int y = paper.top() + spanY * j / m_tiles.Rows();
        painter.drawLine(paper.left(), y, paper.right(), y);
    }
}

void CPrintPreview::SetPosterGrid(bool poster, int columns, int rows, double overlap)
{
    m_poster = poster;
    m_overlap = std::max(0.0, overlap);
    m_tiles.SetGrid(columns, rows);
    update();
}

QSize CPrintPreview::OverlapPixels() const
{
    const QRect paper = PaperRect();
    if (paper.isEmpty() || m_sheetSize.width() <= 0 || m_sheetSize.height() <= 0)
        return QSize();
    return QSize(static_cast<int>(m_overlap * paper.width() / m_sheetSize.width()),
                 static_cast<int>(m_overlap * paper.height() / m_sheetSize.height()));
}

QRect CPrintPreview::TileRect(const QPoint& tile) const
{
    const QRect paper = PaperRect();
    return m_tiles.GetPreviewTileRect(tile, paper.size(), OverlapPixels()).translated(paper.topLeft());
}

QPoint CPrintPreview::TileUnder(const QPoint& point) const
{
    const QRect paper = PaperRect();
    return m_tiles.HitTestTile(point - paper.topLeft(), paper.size(), OverlapPixels());
}

void CPrintPreview::UpdateTiles(const QPoint& before, const QPoint& after)
{
    QRect dirty;
    for (const QPoint& tile : {before, after})
        if (tile != kNoTile)
            dirty |= TileRect(tile).adjusted(-2, -2, 2, 2);
    update(dirty);
}

void CPrintPreview::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!ShowsOverview())
        return;
    const QPoint before = m_tiles.Hover();
    if (m_tiles.SetHover(TileUnder(event->position().toPoint())))
        UpdateTiles(before, m_tiles.Hover());
}

void CPrintPreview::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !ShowsOverview())
        return;
    const QPoint before = m_tiles.Selected();
    if (m_tiles.Select(TileUnder(event->position().toPoint())))
        UpdateTiles(before, m_tiles.Selected());
}

// Into the tile under the pointer, or back to the whole page.
void CPrintPreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !m_poster || !m_tiles.IsTiled())
        return;
    if (!m_tileZoom)
        m_tiles.Select(TileUnder(event->position().toPoint()));
    m_tileZoom = !m_tileZoom;
    update();
    Q_EMIT tileZoomToggled();
}

void CPrintPreview::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (ShowsOverview() && m_tiles.SetHover(kNoTile))
        update();
}

void CPrintPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_empty)
        Request();
}
