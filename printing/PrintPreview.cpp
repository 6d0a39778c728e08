#include "printing/PrintPreview.h"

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
}

void CPrintPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_empty)
        Request();
}
