#include "document/view/OrvEdt_RightPanelView.h"

#include "services/LangService.h"

#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Title string of each tab, by tab index.
constexpr unsigned kTabTitles[] = {33913, 33914, 33916, 33917, 33918, 34228};
constexpr int kMinWidth = 280;

}  // namespace

COrvEdt_RightPanelView::COrvEdt_RightPanelView(COrvendPDFDoc* document, QWidget* parent)
    : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("RightPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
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

int COrvEdt_RightPanelView::PreferredWidth() const
{
    return qMax(kMinWidth, m_tabs->sizeHint().width());
}
