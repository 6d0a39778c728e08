/*
 * Turns a busy picture: the timer started in the constructor calls Advance, which moves the shared
 * angle and asks for a repaint, and paintEvent draws the picture at that angle.
 */
#include "uikit/LoadingWnd.h"

#include <QPainter>

#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

CLoadingWnd::CLoadingWnd(int mode, QWidget* parent) : QWidget(parent), m_iconPath(SkinPath(IconForMode(mode)))
{
    // Allowed because paintEvent fills the whole rectangle, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_timer, &QTimer::timeout, this, &CLoadingWnd::Advance);
    m_timer.start(kStepMs);
}

CLoadingWnd* CLoadingWnd::ShowCentred(int mode, QWidget* parent, const QRect& area, int side)
{
    auto* loading = new CLoadingWnd(mode, parent);
    loading->setGeometry(QRect(0, 0, side, side).translated(area.center() - QPoint(side / 2, side / 2)));
    loading->show();
    loading->raise();
    return loading;
}

QString CLoadingWnd::IconForMode(int mode)
{
    return mode == kLoadingMode ? QStringLiteral("ProgressCtrl/Loading.pdf")
                                : QStringLiteral("ProgressCtrl/Converting.pdf");
}

void CLoadingWnd::Advance()
{
    // Wraps to 0 after 36 steps, one full turn in about 1.8 seconds.
    m_angle = (m_angle + kStepDegrees) % 360;
    update();
}

void CLoadingWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    DrawRotatedPdfIcon(painter, rect(), m_iconPath, 0, float(-m_angle), width(), height());
}
