#include "uikit/DropDownBox.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "uikit/GdiShapes.h"
#include "uikit/PdfIcon.h"
#include "uikit/PopupListDlg.h"
#include "uikit/PopupListItem.h"
#include "uikit/SkinImageCache.h"

CDropDownBox::CDropDownBox(QWidget* parent) : QWidget(parent)
{
    m_arrow = LoadPdfIconBitmap(SkinPath(QStringLiteral("DropArrow.pdf")), 0, 12, 12);
}

CDropDownBox::~CDropDownBox() = default;

CPopupListItem* CDropDownBox::AddItem(const QString& text)
{
    auto item = std::make_unique<CPopupListItem>();
    item->SetText(text);
    item->SetBkColors(0xF0F0F0, 0xE0E0E0, 0xF0F0F0);
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

void CDropDownBox::ResetContent()
{
    m_items.clear();
}

int CDropDownBox::IndexOf(const CPopupListItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == item)
            return int(i);
    }
    return -1;
}

void CDropDownBox::DeleteItem(CPopupListItem* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        m_items.erase(m_items.begin() + index);
}

int CDropDownBox::FindItem(int, const QString& text) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->GetText() == text)
            return int(i);
    }
    return -1;
}

void CDropDownBox::GetItemText(int index, QString& text) const
{
    const CPopupListItem* item = GetItem(index);
    text = item ? item->GetText() : QString();
}

int CDropDownBox::GetItemData(const CPopupListItem* item) const
{
    return item ? item->GetData() : 0;
}

CPopupListItem* CDropDownBox::SetItemData(CPopupListItem* item, int data)
{
    if (item)
        item->SetData(data);
    return item;
}

CPopupListItem* CDropDownBox::GetItem(int index) const
{
    return (index >= 0 && index < GetCount()) ? m_items[size_t(index)].get() : nullptr;
}

void CDropDownBox::SetCurSel(int index)
{
    if (index < 0 || index >= GetCount()) {
        m_curSel = -1;
        return;
    }
    m_curSel = index;
    SetText(m_items[size_t(index)]->GetText());
}

CPopupListItem* CDropDownBox::GetCurSelItem() const
{
    return GetItem(m_curSel);
}

void CDropDownBox::SetText(const QString& text)
{
    if (m_buddy) {
        // Labels, edits and buttons all carry their text in the "text" property.
        m_buddy->setProperty("text", text);
        m_buddy->update();
        return;
    }
    m_text = text;
    update();
}

void CDropDownBox::SelectItemAndNotify(CPopupListItem* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        SetCurSel(index);
    const int id = m_controlId;
    QMetaObject::invokeMethod(
        this, [this, id] { Q_EMIT selectionChanged(id); }, Qt::QueuedConnection);
}

QRect CDropDownBox::ArrowArea(const QRect& c)
{
    const int right = c.left() + c.width() - 8;
    return QRect(right - 24, c.top(), 24, c.height());
}

QRect CDropDownBox::TextArea(const QRect& c)
{
    const int left = c.left() + 4;
    return QRect(left, c.top(), std::max(0, ArrowArea(c).left() - left), c.height());
}

QPoint CDropDownBox::ListAnchor(const QRect& c, bool dropUp)
{
    return dropUp ? QPoint(c.left() - 1, c.top() + 2) : QPoint(c.left() - 1, c.top() + c.height() - 2);
}

void CDropDownBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect c = rect();
    painter.fillRect(c, ColorFromColorRef(0xE7E4E1));
    GdiShapes::FillRoundRegion(painter, c, 6, 6, ColorFromColorRef(0xFAFAFA));
    GdiShapes::OutlineRoundRect(painter, c, 6, 6, ColorFromColorRef(m_hover ? 0xDB92EB : 0xCCCCCC), 1);

    const QRect area = ArrowArea(c);
    if (!m_arrow.isNull()) {
        const QPoint at(area.left() + (area.width() - m_arrow.width()) / 2,
                        area.top() + (area.height() - m_arrow.height()) / 2);
        painter.drawImage(at, m_arrow);
        m_arrowRect = area;
    }

    painter.setFont(parentWidget() ? parentWidget()->font() : font());
    painter.setPen(Qt::black);
    painter.drawText(TextArea(c), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

void CDropDownBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_buddy)
        OpenList();
    event->accept();
}

void CDropDownBox::OpenList()
{
    CPopupListDlg list(this);
    for (const auto& item : m_items)
        list.AddLentItem(item.get());
    list.SetOwnerBox(this);
    list.SetWidth(width() - 6);
    list.SetAnchor(mapToGlobal(ListAnchor(rect(), m_dropUp)));
    list.SetDropUp(m_dropUp);
    list.DoModal();
}

void CDropDownBox::keyPressEvent(QKeyEvent* event)
{
    // The box has no keyboard use; keys stop here.
    event->accept();
}

void CDropDownBox::enterEvent(QEnterEvent*)
{
    if (!m_hover) {
        m_hover = true;
        update();
    }
}

void CDropDownBox::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}
