/*
 * Shows a small picture of a file source, from either an image or a PDF page. Each Show method
 * empties the other's picture, so at most one is held. Picture() composes what is seen and
 * paintEvent draws the result, or plain white when there is none.
 */
#include "pages/DesignSourceSample.h"

#include <QImageReader>
#include <QPainter>

#include "pages/DesignSampleHelpers.h"

namespace {
constexpr int kSampleWidth = 84;
constexpr int kSampleHeight = 64;
}  // namespace

CDesignSourceSample::CDesignSourceSample(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kSampleWidth, kSampleHeight);
}

void CDesignSourceSample::ShowImage(const QString& path)
{
    // Picture() prefers m_page, so a page left here would hide the new image.
    m_page = QImage();
    QImageReader reader(path);
    // Turns the image as its orientation metadata asks before it is measured and scaled.
    reader.setAutoTransform(true);
    m_image = reader.read();
    update();
}

void CDesignSourceSample::ShowPdfPage(const QString& path, int page, int alpha)
{
    m_image = QImage();
    m_page = RenderPdfPageToBitmap(path, page, alpha, width(), height());
    update();
}

void CDesignSourceSample::Clear()
{
    m_image = QImage();
    m_page = QImage();
    update();
}

QImage CDesignSourceSample::Picture() const
{
    if (m_image.isNull() && m_page.isNull())
        return {};
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    if (!m_page.isNull()) {
        painter.drawImage(0, 0, m_page);
    } else {
        // Scaled by the smaller of the two ratios and centred, so the whole image shows.
        const QImage scaled = m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A 168 × 64 image is scaled to 84 × 32 and drawn at (0, 16).
        painter.drawImage((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    }
    return picture;
}

void CDesignSourceSample::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage picture = Picture();
    if (picture.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(0, 0, picture);
}
