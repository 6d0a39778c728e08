/*
 * Animates one PDF page over another. The timer calls Step, which advances the angle and renders
 * the turned page into m_turned; paintEvent merely puts together the background, that finished
 * image and the text, so painting needs no PDF work. Both loaders first measure page 0 through
 * PageNaturalSize, which opens the document for that alone.
 */
#include "uikit/SpinnerStatic.h"

#include <QPainter>
#include <QTimerEvent>

#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "uikit/GdiShapes.h"
#include "uikit/PdfIcon.h"

CSpinnerStatic::CSpinnerStatic(QWidget* parent) : QWidget(parent)
{
}

CSpinnerStatic::~CSpinnerStatic()
{
    StopSpin();
}

QSize CSpinnerStatic::NaturalSize(float widthPt, float heightPt, double dpiX, double dpiY)
{
    // A point is 1/72 inch, and adding 0.5 rounds to the nearest pixel: 50 points at 96 dpi are
    // 66.67, giving 67.
    return QSize(int(widthPt / 72.0 * dpiX + 0.5), int(heightPt / 72.0 * dpiY + 0.5));
}

std::optional<QSize> CSpinnerStatic::PageNaturalSize(const QString& path) const
{
    // The page goes before its document.
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document || document->Load(path.toUtf8().constData(), 0) != PD_LOAD_OK)
        return std::nullopt;
    EngineRef<IPD_Page> page(document->GetPage(0));
    if (!page)
        return std::nullopt;
    return NaturalSize(page->GetWidth(), page->GetHeight(), logicalDpiX(), logicalDpiY());
}

void CSpinnerStatic::LoadSpinDocument(const QString& path)
{
    const std::optional<QSize> size = PageNaturalSize(path);
    // A failed load keeps the earlier path and size, so the old picture goes on turning.
    if (!size || size->isEmpty())
        return;
    m_spinPath = path;
    m_spinSize = *size;
}

void CSpinnerStatic::LoadBackground(const QString& path)
{
    const std::optional<QSize> size = PageNaturalSize(path);
    // Unlike the turning page, a background that cannot be measured clears the old one.
    m_background = size ? LoadPdfIconBitmap(path, 0, size->width(), size->height()) : QImage();
    update();
}

void CSpinnerStatic::SetText(const QString& text)
{
    if (text != m_text)
        m_text = text;
}

void CSpinnerStatic::StartSpin()
{
    m_timer.start(kStepInterval, this);
}

void CSpinnerStatic::StopSpin()
{
    m_timer.stop();
}

void CSpinnerStatic::SetTextColor(ColorRef colour)
{
    m_textColour = colour;
    update();
}

void CSpinnerStatic::SetFont(const QFont* font)
{
    // The font is copied, so the caller's need not live on. Null removes it, and paintEvent then
    // draws no text.
    m_font = font ? std::optional<QFont>(*font) : std::nullopt;
    update();
}

void CSpinnerStatic::Step()
{
    m_angle = NextAngle(m_angle);
    RenderTurnedPicture();
    update();
}

void CSpinnerStatic::RenderTurnedPicture()
{
    if (m_spinPath.isEmpty())
        return;
    QImage turned(m_spinSize, QImage::Format_RGB32);
    // A new QImage has undefined pixels and this format has no transparency, so the fill must
    // cover what the turned page leaves free.
    turned.fill(Qt::white);
    QPainter painter(&turned);
    DrawRotatedPdfIcon(painter, turned.rect(), m_spinPath, 0, float(-m_angle), m_spinSize.width(), m_spinSize.height());
    // Ended before the assignment, because Qt makes a deep copy of an image that is still being
    // painted on.
    painter.end();
    m_turned = turned;
}

void CSpinnerStatic::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        Step();
    else
        QWidget::timerEvent(event);
}

void CSpinnerStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect c = rect();
    const QColor ground = ColorFromColorRef(0xF0F0F0);
    painter.fillRect(c, ground);
    GdiShapes::FillRoundRegion(painter, c.adjusted(4, 4, -4, -4), 6, 6, ground);
    // A picture larger than the widget gets a negative offset and is cut evenly on both sides.
    auto centred = [&c](const QImage& image) {
        return QPoint(c.left() + (c.width() - image.width()) / 2, c.top() + (c.height() - image.height()) / 2);
    };
    if (!m_background.isNull())
        painter.drawImage(centred(m_background), m_background);
    if (!m_turned.isNull())
        painter.drawImage(centred(m_turned), m_turned);
    if (!m_text.isEmpty() && m_font) {
        painter.setFont(*m_font);
        painter.setPen(ColorFromColorRef(m_textColour));
        painter.drawText(c, Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }
}
