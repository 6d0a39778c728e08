#include "document/tools/SelTextPane.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "app/services/LangService.h"
#include "contracts/CommandIds.h"
#include "contracts/PluginInterfaces.h"

namespace {

struct PaneButton {
    unsigned command;
    unsigned textId;  // the string of the same text (section "OrvendPDF")
};

// The buttons in strip order.
constexpr PaneButton kButtons[] = {
    {cmd::kEditCopy, 57634},  // 复制
    {cmd::kSelectionHighlight, 12793},  // 高亮
    {cmd::kSelectionUnderline, 12794},  // 下划线
    {cmd::kSelectionStrikeOut, 12795},  // 删除线
    {cmd::kSelectionSquiggly, 12798},  // 波浪线
    {cmd::kSelectionComment, 33039},  // 注释
    {cmd::kSelectionLink, 12787},  // 链接
    {cmd::kSelectionBookmark, 34331},  // 添加书签
    {cmd::kSelectionTranslate, 34228},  // 翻译
};

}  // namespace

CSelTextPane::CSelTextPane(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(palette);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(6, 4, 6, 4);
    m_layout->setSpacing(2);
    hide();
}

void CSelTextPane::SetTarget(IPage* page, ITool* tool)
{
    m_page = page;
    m_tool = tool;
}

void CSelTextPane::RefreshButtons()
{
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const PaneButton& entry : kButtons) {
        auto* button = new QToolButton(this);
        button->setText(LoadLangString("OrvendPDF", entry.textId));
        button->setObjectName(QString::number(entry.command));
        button->setAutoRaise(true);
        const unsigned command = entry.command;
        connect(button, &QToolButton::clicked, this, [this, command] { RunCommand(command); });
        m_layout->addWidget(button);
    }
    adjustSize();
}

void CSelTextPane::RunCommand(unsigned commandId)
{
    // The tool closes (deletes) the pane first, so nothing of this object is used afterwards.
    ITool* tool = m_tool;
    IPage* page = m_page;
    if (tool && page)
        tool->ExecSelectionCommand(page, commandId);
}
