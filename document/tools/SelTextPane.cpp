#include "document/tools/SelTextPane.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "contracts/PluginInterfaces.h"
#include "uikit/IconTextButton.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"
#include "uikit/UiCommandEvent.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"

namespace {

struct PaneButton {
    unsigned command;
    const char* icon;
    unsigned textId;  // the tooltip's string (section "OrvendPDF")
    bool separatorAfter;
};

// The buttons in strip order, with their pictures in the skin folder (named as shipped).
constexpr PaneButton kButtons[] = {
    {cmd::kEditCopy, "SelTextPane/Copy_normal.pdf", 57634, true},  // 复制
    {cmd::kSelectionHighlight, "SelTextPane/Highlight_normal .pdf", 12793, false},  // 高亮
    {cmd::kSelectionUnderline, "SelTextPane/Underline_normal.pdf", 12794, false},  // 下划线
    {cmd::kSelectionStrikeOut, "SelTextPane/Strikeout_normal.pdf", 12795, false},  // 删除线
    {cmd::kSelectionSquiggly, "SelTextPane/Squiggly_normal.pdf", 12798, false},  // 波浪线
    {cmd::kSelectionComment, "SelTextPane/Note_nomal.pdf", 33039, true},  // 注释
    {cmd::kSelectionLink, "SelTextPane/Link_normal.pdf", 12787, false},  // 链接
    {cmd::kSelectionBookmark, "SelTextPane/AddBookmark_normal.pdf", 34331, true},  // 添加书签
};

constexpr int kCardInset = 6;
// The translate label while translation is not offered.
const QColor kDisabledLabel(0xBD, 0xBD, 0xBD);
constexpr int kIconSide = 16;

QFont LabelFont()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(20);
    font.setBold(true);
    return font;
}

}  // namespace

CSelTextPane::CSelTextPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SelTextPane"));
    setMouseTracking(true);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(kCardInset + 6, kCardInset + 4, kCardInset + 6, kCardInset + 4);
    m_layout->setSpacing(4);
    hide();
}

bool CSelTextPane::TranslateEnabled()
{
    return CPageViewFacade::HasSelectionPopup();
}

QString CSelTextPane::LabelText() const
{
    return LoadLangString("OrvendPDF", 34228);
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
        auto* button = new CIconTextButton(this);
        button->setObjectName(QString::number(entry.command));
        button->SetIcon(SkinPath(QString::fromLatin1(entry.icon)));
        button->SetBkColors(0xF0F0F0, 0xD8D8D8, 0xC0C0C0);
        button->setToolTip(LoadLangString("OrvendPDF", entry.textId));
        button->setFixedSize(26, 26);
        const unsigned command = entry.command;
        connect(button, &QPushButton::clicked, this, [this, command] { RunCommand(command); });
        m_layout->addWidget(button);
        if (entry.separatorAfter)
            m_layout->addSpacing(12);
    }
    // The label's room: its text's width in the label font, and the drop-down mark after it.
    const int textWidth = QFontMetrics(LabelFont()).horizontalAdvance(LabelText());
    m_layout->addSpacing(textWidth + 8 + kIconSide);
    m_dropDown = LoadPdfIcon(SkinPath(QStringLiteral("DropDown.pdf")), kIconSide, kIconSide);
    adjustSize();
    const int right = width() - kCardInset - 6;
    m_dropDownRect = QRect(right - kIconSide, (height() - kIconSide) / 2, kIconSide, kIconSide);
    m_labelRect = QRect(right - kIconSide - 4 - textWidth, kCardInset, textWidth + 4, height() - 2 * kCardInset);
}

void CSelTextPane::RunCommand(unsigned commandId)
{
    // The tool closes the pane while this call is under way; the pane goes only after it
    // (deferred deletion), and nothing of it is used after the tool returned.
    ITool* tool = m_tool;
    IPage* page = m_page;
    if (tool && page)
        tool->ExecSelectionCommand(page, commandId);
}

void CSelTextPane::mousePressEvent(QMouseEvent* event)
{
    // Presses on the card are the pane's: they never reach the page under it.
    event->accept();
}

void CSelTextPane::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (TranslateEnabled() && event->button() == Qt::LeftButton && m_labelRect.contains(event->position().toPoint()))
        RunCommand(cmd::kSelectionTranslate);
    else if (TranslateEnabled() && event->button() == Qt::LeftButton &&
             m_dropDownRect.contains(event->position().toPoint()))
        OfferTranslateMode();
}

void CSelTextPane::OfferTranslateMode()
{
    // The mode is the document window's command: it goes the way of a tool-pane command, once
    // this menu and the pane (which the tool change closes) are done with.
    QMenu menu(this);
    QAction* mode = menu.addAction(LangText(cmd::kToolTranslateSelect));
    mode->setData(cmd::kToolTranslateSelect);
    if (menu.exec(mapToGlobal(m_dropDownRect.bottomLeft())) == mode)
        QCoreApplication::postEvent(window(), new CUiCommandEvent(int(cmd::kToolTranslateSelect)));
}

void CSelTextPane::mouseMoveEvent(QMouseEvent* event)
{
    const bool hot = TranslateEnabled() && m_labelRect.contains(event->position().toPoint());
    if (hot != m_labelHot) {
        m_labelHot = hot;
        update(m_labelRect.adjusted(-2, -2, 2, 2));
    }
    QWidget::mouseMoveEvent(event);
}

void CSelTextPane::leaveEvent(QEvent* event)
{
    if (m_labelHot) {
        m_labelHot = false;
        update();
    }
    QWidget::leaveEvent(event);
}

void CSelTextPane::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CSelTextPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect card = rect().adjusted(kCardInset, kCardInset, -kCardInset, -kCardInset);
    painter.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
    painter.setBrush(QColor(0xF0, 0xF0, 0xF0));
    painter.drawRoundedRect(card, 6, 6);
    painter.setFont(LabelFont());
    painter.setPen(TranslateEnabled() ? QColor(0x66, 0x66, 0x66) : kDisabledLabel);
    painter.drawText(m_labelRect, Qt::AlignLeft | Qt::AlignVCenter, LabelText());
    if (!m_dropDown.isNull()) {
        painter.setOpacity(TranslateEnabled() ? 1.0 : 0.4);
        painter.drawImage(m_dropDownRect.topLeft(), m_dropDown);
        painter.setOpacity(1.0);
    }
    if (m_labelHot) {
        painter.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(m_labelRect.adjusted(-2, 0, 2, 0), 6, 6);
    }
}
