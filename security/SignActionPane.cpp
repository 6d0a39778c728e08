#include "security/SignActionPane.h"

#include <QPainter>
#include <QTimer>

#include "annotations/panes/PaneHideRules.h"
#include "security/PlaceSignTool.h"
#include "services/LangService.h"
#include "uikit/IconTextButton.h"
#include "uikit/SkinImageCache.h"

namespace {
constexpr int kSide = 32;
constexpr int kPadding = 6;
}  // namespace

CSignActionPane::CSignActionPane(CPlaceSignTool* tool, COrvEdt_PDFView* view, QWidget* viewWindow)
    : QWidget(viewWindow), m_tool(tool)
{
    setMouseTracking(true);
    m_rules = new CPaneHideRules(this);
    m_rules->SetHideOverToolPane(true);
    m_rules->SetView(view, false);
    m_delete = new CIconTextButton(this);
    m_delete->setFocusPolicy(Qt::NoFocus);
    m_delete->SetIconSize(20, 20);
    m_delete->SetBkColors(0xF0F0F0, 0xDCDCDC, 0xDCDCDC);
    m_delete->SetGroundColor(0xF0F0F0);
    m_delete->SetIcon(SkinPath(QStringLiteral("AnnotEdit\\AnnotPane_Delete.pdf")));
    m_delete->setToolTip(LangText(34282));
    m_delete->setAccessibleName(LangText(34282));
    m_delete->setGeometry(kPadding, kPadding, kSide, kSide);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        hide();
        // The tool deletes this pane when it removes the signature.
        CPlaceSignTool* tool = m_tool;
        QTimer::singleShot(0, [tool] { tool->RemoveSelectedObject(); });
    });
    resize(sizeHint());
    hide();
}

QSize CSignActionPane::sizeHint() const
{
    return QSize(kSide + 2 * kPadding, kSide + 2 * kPadding);
}

void CSignActionPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(228, 228, 228), 2));
    painter.setBrush(QColor(0xF0, 0xF0, 0xF0));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void CSignActionPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_rules->Start();
}

void CSignActionPane::hideEvent(QHideEvent* event)
{
    m_rules->Stop();
    QWidget::hideEvent(event);
}
