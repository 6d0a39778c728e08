#include "mainframe/AboutDlg.h"

#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "services/LangService.h"
#include "uikit/GdiShapes.h"
#include "uikit/MaskWnd.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

namespace {

// The template (266 × 148 dialog units) in pixels.
const QSize kWindowSize(399, 240);
const QRect kBannerArea(0, 0, 399, 110);

}  // namespace

CAboutDlg::CAboutDlg(const QString& version, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), m_bannerArea(kBannerArea)
{
    if (mainWindow) {
        m_mask = new CMaskWnd(mainWindow);
        m_mask->Create(mainWindow);
    }
    setFixedSize(kWindowSize);
    setMouseTracking(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(34);
    nameFont.setWeight(QFont::Bold);
    m_name = new QLabel(QStringLiteral("OrvendPDF"), this);
    m_name->setFont(nameFont);
    m_name->setGeometry(24, 118, 351, 44);

    QFont versionFont(QStringLiteral("Arial"));
    versionFont.setPixelSize(15);
    versionFont.setWeight(QFont::Bold);
    m_version = new QLabel(version, this);
    m_version->setFont(versionFont);
    m_version->setGeometry(26, 164, 349, 22);

    m_notice = new QLabel(NoticeForYear(LoadLangString("OrvendPDF", 34613), QDate::currentDate().year()), this);
    m_notice->setStyleSheet(QStringLiteral("color: rgb(184, 184, 184);"));
    // A notice longer than a line (as English has it) wraps, and the dialog grows to hold it.
    m_notice->setWordWrap(true);
    const int noticeHeight = std::max(22, m_notice->heightForWidth(349));
    m_notice->setGeometry(26, 200, 349, noticeHeight);
    setFixedSize(kWindowSize.width(), std::max(kWindowSize.height(), 200 + noticeHeight + 18));
}

CAboutDlg::~CAboutDlg()
{
    delete m_mask.data();
}

QString CAboutDlg::NoticeForYear(const QString& notice, int currentYear)
{
    const qsizetype at = notice.indexOf(QStringLiteral("202"));
    if (at <= 0)
        return notice;
    const QString year = notice.mid(at, 4);
    const QString now = QString::number(currentYear);
    if (now.compare(year) <= 0)
        return notice;
    QString updated = notice;
    updated.replace(year, now);
    return updated;
}

QRect CAboutDlg::CloseRect(const QSize& client)
{
    return QRect(client.width() - 8 - 32, 8, 32, 32);
}

void CAboutDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    setMask(QRegion(GdiShapes::RoundRectPath(QRect(0, 0, width(), height()), 6, 6).toFillPolygon().toPolygon()));
}

void CAboutDlg::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_bannerLoaded) {
        m_bannerLoaded = true;
        m_banner = LoadPdfIcon(SkinPath(QStringLiteral("About\\AboutBanner.pdf")), m_bannerArea.width(),
                               m_bannerArea.height());
    }
    if (!m_banner.isNull())
        painter.drawImage(0, 0, m_banner);
    const QRect close = CloseRect(size());
    if (m_closeHot)
        GdiShapes::FillRoundRegion(painter, close, 6, 6, QColor(255, 98, 98));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_closeHot ? QColor(225, 225, 225) : QColor(88, 88, 88), 2.0));
    const QRectF cross(close.adjusted(8, 8, -8, -8));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.bottomLeft(), cross.topRight());
}

void CAboutDlg::mouseMoveEvent(QMouseEvent* event)
{
    const bool hot = CloseRect(size()).contains(event->position().toPoint());
    if (hot != m_closeHot) {
        m_closeHot = hot;
        update(CloseRect(size()).adjusted(-1, -1, 1, 1));
    }
    QDialog::mouseMoveEvent(event);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && CloseRect(size()).contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CAboutDlg::keyPressEvent(QKeyEvent* event)
{
    // Alt alone is no system key here: it neither opens a menu nor closes the box.
    if (event->key() == Qt::Key_Alt)
        return;
    QDialog::keyPressEvent(event);
}
