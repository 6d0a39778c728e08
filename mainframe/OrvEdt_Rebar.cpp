#include "mainframe/OrvEdt_Rebar.h"

#include <QPainter>

#include "mainframe/OrvEdt_ToolPane.h"
#include "uikit/FirstPaintDeferral.h"

namespace {
const QColor kPaneGround(219, 218, 219);
}  // namespace

COrvEdt_Rebar::COrvEdt_Rebar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The tools are not needed to read the first page: their text and pictures, drawn for the
    // first time, are painted after it (the window's first paint shows the pane's ground).
    CFirstPaintDeferral::PaintAfterFirstPage(this, kPaneGround);
}

void COrvEdt_Rebar::SetPaneHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    Q_EMIT heightChanged(height);
}

void COrvEdt_Rebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pane)
        m_pane->setGeometry(0, 0, width(), height());
}

void COrvEdt_Rebar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, Qt::black);
    painter.fillRect(QRect(client.left() + 2, client.height() - 24, client.width() - 2, 24), kPaneGround);
}
