#include "document/view/MainToolPaneWnd.h"

#include "contracts/CommandIds.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPreferences.h"
#include "document/view/ZoomLadder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kSpacing = 4;

QString PercentText(double zoom)
{
    return QStringLiteral("%1%").arg(static_cast<int>(zoom * 100.0));
}

}  // namespace

CMainToolPaneWnd::CMainToolPaneWnd(COrvEdt_PDFView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(kSpacing);

    layout->addWidget(AddButton(cmd::kZoomOut, QStringLiteral("-"), tr("Zoom out")));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    for (double level : CZoomLadder::FixedLevels())
        m_zoomBox->addItem(PercentText(level), level);
    connect(m_zoomBox, &QComboBox::activated, this, &CMainToolPaneWnd::OnZoomChosen);
    layout->addWidget(m_zoomBox);
    layout->addWidget(AddButton(cmd::kZoomIn, QStringLiteral("+"), tr("Zoom in")));

    layout->addWidget(AddButton(cmd::kPreviousPage, QStringLiteral("<"), tr("Previous page")));
    m_pageBox = new QLineEdit(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setAlignment(Qt::AlignCenter);
    m_pageBox->setFixedWidth(m_pageBox->fontMetrics().horizontalAdvance(QStringLiteral("00000 / 00000")));
    connect(m_pageBox, &QLineEdit::returnPressed, this, &CMainToolPaneWnd::OnPageEntered);
    layout->addWidget(m_pageBox);
    layout->addWidget(AddButton(cmd::kNextPage, QStringLiteral(">"), tr("Next page")));

    layout->addWidget(AddButton(cmd::kPageBarHand, tr("Hand"), tr("Hand tool")));
    layout->addWidget(AddButton(cmd::kPageBarSelectText, tr("Select"), tr("Select text")));
    QToolButton* twoPages = AddButton(cmd::kPageBarTwoPages, tr("Two pages"), tr("Two pages side by side"));
    twoPages->setCheckable(true);
    connect(twoPages, &QToolButton::toggled, this, &CMainToolPaneWnd::OnTwoPagesToggled);
    layout->addWidget(twoPages);
    QToolButton* pin = AddButton(cmd::kPageBarPin, tr("Pin"), tr("Keep this bar shown"));
    pin->setCheckable(true);
    if (CViewPreferences* preferences = m_view ? m_view->GetViewPreferences() : nullptr)
        pin->setChecked(preferences->GetAlwaysShowFloatBar() != 0);
    connect(pin, &QToolButton::toggled, this, &CMainToolPaneWnd::OnPinToggled);
    layout->addWidget(pin);
    resize(sizeHint());
}

QToolButton* CMainToolPaneWnd::AddButton(unsigned commandId, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("cmd%1").arg(commandId));
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // The checkable buttons act through their toggled signal; the others send their command.
    if (commandId != cmd::kPageBarTwoPages && commandId != cmd::kPageBarPin)
        connect(button, &QToolButton::clicked, this, [this, commandId] {
            if (m_view)
                m_view->ExecuteCommand(commandId);
        });
    return button;
}

QToolButton* CMainToolPaneWnd::Button(unsigned commandId) const
{
    return findChild<QToolButton*>(QStringLiteral("cmd%1").arg(commandId));
}

void CMainToolPaneWnd::CalcSize(int* cx, int* cy) const
{
    const QSize size = sizeHint();
    *cx = size.width();
    *cy = size.height();
}

void CMainToolPaneWnd::SetPageText(int current, int total)
{
    m_pageBox->setText(QStringLiteral("%1 / %2").arg(current).arg(total));
}

void CMainToolPaneWnd::SetZoomText(float zoom)
{
    m_zoomBox->setEditable(true);
    m_zoomBox->setEditText(PercentText(zoom));
}

QString CMainToolPaneWnd::PageText() const
{
    return m_pageBox->text();
}

QString CMainToolPaneWnd::ZoomText() const
{
    return m_zoomBox->currentText();
}

void CMainToolPaneWnd::SetTwoPagesChecked(bool checked)
{
    QToolButton* button = Button(cmd::kPageBarTwoPages);
    const bool blocked = button->blockSignals(true);
    button->setChecked(checked);
    button->blockSignals(blocked);
}

void CMainToolPaneWnd::OnZoomChosen(int index)
{
    // The zoom menu always sets a custom zoom, even for 100 %.
    const QVariant level = m_zoomBox->itemData(index);
    if (m_view && level.isValid())
        m_view->SetZoomMode(kZoomCustom, level.toDouble());
}

void CMainToolPaneWnd::OnPageEntered()
{
    bool ok = false;
    const int number = m_pageBox->text().section(QLatin1Char('/'), 0, 0).trimmed().toInt(&ok);
    if (m_view && ok)
        m_view->OnGoToPageMessage(number);
}

void CMainToolPaneWnd::OnTwoPagesToggled(bool checked)
{
    if (m_view)
        checked ? m_view->SetPageLayout(3, 2) : m_view->SetPageLayout(1, 1);
}

void CMainToolPaneWnd::OnPinToggled(bool checked)
{
    if (CViewPreferences* preferences = m_view ? m_view->GetViewPreferences() : nullptr)
        preferences->SetAlwaysShowFloatBar(checked ? 1 : 0);
}

void CMainToolPaneWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(210, 210, 210));
    painter.setBrush(QColor(250, 250, 250, 235));
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 6, 6);
}
