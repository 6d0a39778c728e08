#include "document/view/OrvEdt_RightPanelView.h"

#include "services/LangService.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Title string of each tab, by tab index.
constexpr unsigned kTabTitles[] = {33913, 33914, 33916, 33917, 33918, 34228};
constexpr int kMinWidth = 280;
// The narrowest width a drag leaves: the tab titles still show.
constexpr int kMinChosenWidth = 160;

}  // namespace

COrvEdt_RightPanelView::COrvEdt_RightPanelView(COrvendPDFDoc* document, QWidget* parent)
    : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("RightPanel"));
    auto* layout = new QVBoxLayout(this);
    // The strip left of the tabs is the grip; the tabs and their pages keep their own pointers.
    layout->setContentsMargins(kGripWidth, 0, 0, 0);
    setCursor(Qt::SizeHorCursor);
    m_tabs = new QTabWidget(this);
    m_tabs->setCursor(Qt::ArrowCursor);
    auto* close = new QToolButton(m_tabs);
    close->setObjectName(QStringLiteral("RightPanelClose"));
    close->setText(QStringLiteral("\u00d7"));  // a sign, not a word
    close->setToolTip(LangText(34186));
    close->setAutoRaise(true);
    m_tabs->setCornerWidget(close, Qt::TopRightCorner);
    layout->addWidget(m_tabs);
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        Q_EMIT Closed();
    });
}

int COrvEdt_RightPanelView::TabFromType(int panelType)
{
    return panelType >= kTextPanel && panelType <= kTranslationPanel ? panelType - 1 : -1;
}

int COrvEdt_RightPanelView::SelectedTab() const
{
    QWidget* current = m_tabs->currentWidget();
    return current ? TabFromType(m_pages.key(current, 0)) : -1;
}

int COrvEdt_RightPanelView::IsTabSelected(int panelType) const
{
    const int tab = TabFromType(panelType);
    return tab >= 0 && tab == SelectedTab() ? 1 : 0;
}

QString COrvEdt_RightPanelView::GetTabTitle() const
{
    const int tab = SelectedTab();
    return tab >= 0 ? LangText(kTabTitles[tab]) : QString();
}

void COrvEdt_RightPanelView::AddTab(int panelType, QWidget* page)
{
    const int tab = TabFromType(panelType);
    if (tab < 0 || !page || m_pages.contains(panelType))
        return;
    m_pages.insert(panelType, page);
    // Tabs keep the order of their types whatever order they come in.
    int at = 0;
    while (at < m_tabs->count() && TabFromType(m_pages.key(m_tabs->widget(at), 0)) < tab)
        ++at;
    m_tabs->insertTab(at, page, LangText(kTabTitles[tab]));
    SelectTab(panelType);
}

void COrvEdt_RightPanelView::SelectTab(int panelType)
{
    if (QWidget* page = m_pages.value(panelType))
        m_tabs->setCurrentWidget(page);
}

int COrvEdt_RightPanelView::PreferredWidth(int areaWidth) const
{
    if (m_chosenWidth > 0)
        return m_chosenWidth;
    // A translation's text wants a wide page; the pages it stands beside come first.
    return std::min(std::max(kMinWidth, m_tabs->sizeHint().width()), areaWidth / 3);
}

void COrvEdt_RightPanelView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(0, 0, kGripWidth, height(), QColor(0xF0, 0xF0, 0xF0));
    painter.setPen(QColor(0xC8, 0xC8, 0xC8));
    painter.drawLine(0, 0, 0, height());
}

void COrvEdt_RightPanelView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || event->position().x() >= kGripWidth) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_pressX = int(event->globalPosition().x());
    m_widthAtPress = width();
}

void COrvEdt_RightPanelView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The grip is the left edge: dragged left, the panel grows. The container keeps the pages
    // their least width.
    m_chosenWidth = std::max(kMinChosenWidth, m_widthAtPress - (int(event->globalPosition().x()) - m_pressX));
    Q_EMIT WidthChosen();
}

void COrvEdt_RightPanelView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    mouseMoveEvent(event);
    m_dragging = false;
}
