/*
 * Builds a pane that paints only a white ground with the empty notice on it, under a header
 * holding one disabled button.
 */
#include "navigation/LayerView.h"

#include <QPainter>

#include "contracts/CommandIds.h"

#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavText.h"

COrvEdt_LayerView::COrvEdt_LayerView(const CNavContext& context, QWidget* parent) : CNavPane(context, parent)
{
    // Qt skips clearing the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CNavPaneTitleBar* COrvEdt_LayerView::CreateHeader(QWidget* parent)
{
    auto* header = new CNavPaneTitleBar(parent);
    header->AddButton(cmd::kNavPaneOptions, "Navagation\\Options.pdf", NavText(34324))->setEnabled(false);
    return header;
}

void COrvEdt_LayerView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_empty.Paint(&painter, rect());
}
