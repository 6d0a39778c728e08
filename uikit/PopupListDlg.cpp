#include "uikit/PopupListDlg.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "uikit/DropDownBox.h"
#include "uikit/GdiShapes.h"
#include "uikit/LogFont.h"
#include "uikit/PopupListItem.h"
#include "uikit/WindowTranslucency.h"

namespace {

bool IsEmpty(const EdgeRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

EdgeRect Union(const EdgeRect& a, const EdgeRect& b)
{
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return {qMin(a.left, b.left), qMin(a.top, b.top), qMax(a.right, b.right), qMax(a.bottom, b.bottom)};
}

EdgeRect Edges(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

EdgeRect Moved(EdgeRect r, int dy)
{
    r.top += dy;
    r.bottom += dy;
    return r;
}

}  // namespace

CPopupListDlg::CPopupListDlg(QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint),
      m_font(FontFromCellHeight(QStringLiteral("Segoe UI"), 24, 400)),
      m_translucent(CanShowTranslucentWindows())
{
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    resize(kTemplateWidth, kTemplateHeight);
}

CPopupListDlg::~CPopupListDlg()
{
    DestroyWindow();
    for (const Entry& entry : m_items) {
        if (entry.owned)
            delete entry.item;
    }
    m_items.clear();
}

CPopupListItem* CPopupListDlg::AddItem(const QString& text)
{
    auto* item = new CPopupListItem;
    item->SetText(text);
    item->SetFont(&m_font);
    item->SetBkColors(0xFFFFFF, 0xE0E0E0, 0xF0F0F0);
    m_items.push_back({item, true});
    return item;
}

void CPopupListDlg::AddLentItem(CPopupListItem* item)
{
    if (!item)
        return;
    item->SetFont(&m_font);
    item->SetHover(false);
    m_items.push_back({item, false});
}

CPopupListItem* CPopupListDlg::GetItem(int index) const
{
    return (index >= 0 && index < GetCount()) ? m_items[size_t(index)].item : nullptr;
}

void CPopupListDlg::SetOwnerBox(CDropDownBox* box)
{
    m_ownerBox = box;
}

int CPopupListDlg::DoModal()
{
    const int result = exec();
    DestroyWindow();
    return result == IDOK ? IDOK : IDCANCEL;
}

CPopupListItem* CPopupListDlg::GetSelectedItem() const
{
    for (const Entry& entry : m_items) {
        if (entry.item->IsSelected())
            return entry.item;
    }
    return nullptr;
}

void CPopupListDlg::setVisible(bool visible)
{
    if (visible && !m_placed)
        OnInitDialog();
    QDialog::setVisible(visible);
}

QRect CPopupListDlg::PlaceWindow(const PlacementInput& input)
{
    int left = input.templateRect.left(), top = input.templateRect.top();
    int right = left + input.templateRect.width(), bottom = top + input.templateRect.height();

    int w = right - left - 12;
    if (w != input.wantedWidth) {
        right = left + input.wantedWidth + 12;
        w = input.wantedWidth - 12;
    }
    const int h = bottom - top - 12;
    if (input.textWidth > w)
        right += input.textWidth - w;

    const int c = input.contentHeight;
    if (c > h)
        bottom += c - h;
    else if (c < h)
        bottom = top + c + 16;

    const int width = right - left, height = bottom - top;
    left = input.anchor.x();
    top = input.dropUp ? input.anchor.y() - height : input.anchor.y();
    bottom = top + height;
    // Below the desktop the list is shortened, not moved: the wheel reaches the rest.
    if (bottom > input.desktopBottom)
        bottom = input.desktopBottom;
    return QRect(left, top, width, bottom - top);
}

void CPopupListDlg::OnInitDialog()
{
    m_placed = true;
    Layout();
    QScreen* screen = QGuiApplication::screenAt(m_anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 1 << 20, 1 << 20);

    PlacementInput input;
    input.templateRect = QRect(QPoint(0, 0), size());
    input.wantedWidth = m_width;
    input.textWidth = m_textWidth;
    input.contentHeight = m_content.bottom - m_content.top;
    input.anchor = m_anchor;
    input.dropUp = m_dropUp;
    input.desktopBottom = desktop.top() + desktop.height();
    setGeometry(PlaceWindow(input));
    Layout();
}

void CPopupListDlg::Layout()
{
    const int clientWidth = width();
    int y = 8;
    int widest = 0;
    for (const Entry& entry : m_items) {
        CPopupListItem* item = entry.item;
        const QFont font = item->GetFont() ? *item->GetFont() : m_font;
        const QSize textSize = QFontMetrics(font).size(Qt::TextSingleLine, item->GetText());
        widest = qMax(widest, textSize.width() + 12);
        const int rowHeight = qMax(textSize.height(), m_itemHeight);
        const QRect rowRect(6, y, clientWidth - 12, rowHeight);
        item->SetRect(rowRect);
        m_content = Union(m_content, Edges(rowRect));
        y = rowRect.top() + rowRect.height() + 1;
    }
    m_textWidth = widest;
    m_content.bottom += 8;
}

int CPopupListDlg::WheelOffset(int offset, int delta, const EdgeRect& content, const EdgeRect& client)
{
    const EdgeRect current = Moved(content, offset);
    const EdgeRect wanted = Moved(content, offset + delta);
    int step = delta;
    if (wanted.bottom < client.bottom)
        step = client.bottom - current.bottom;
    const int next = (client.top < wanted.top) ? 0 : offset + step;
    // Content shorter than the window never moves down from its resting place.
    return qMin(next, 0);
}

void CPopupListDlg::HandleWheel(int delta)
{
    const int next = WheelOffset(m_scrollOffset, delta, m_content, Edges(rect()));
    if (next != m_scrollOffset || next == 0) {
        m_scrollOffset = next;
        update();
    }
}

void CPopupListDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    const QRect panel = client.adjusted(4, 4, -4, -4);
    if (m_translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(client, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        GdiShapes::FillRoundRegion(painter, panel, 6, 6, ColorFromColorRef(0xF0F0F0));
        GdiShapes::OutlineRoundRect(painter, QRect(panel.topLeft(), panel.size() - QSize(1, 1)), 6, 6,
                                    ColorFromColorRef(0xCCCCCC), 1);
    } else {
        // Nothing beneath would show through: the panel's face reaches the edges, framed.
        painter.fillRect(client, ColorFromColorRef(0xF0F0F0));
        painter.setPen(ColorFromColorRef(0xCCCCCC));
        painter.drawRect(client.adjusted(0, 0, -1, -1));
    }

    painter.save();
    painter.setClipRect(panel);
    for (const Entry& entry : m_items)
        entry.item->Draw(painter, m_scrollOffset);
    painter.restore();

    if (m_translucent)
        DrawDropShadow(painter, Edges(client), Edges(client.adjusted(6, 6, -6, -6)));
}

CPopupListItem* CPopupListDlg::ItemAt(const QPoint& point) const
{
    const QPoint content(point.x(), point.y() - m_scrollOffset);
    for (const Entry& entry : m_items) {
        if (entry.item->HitTest(content))
            return entry.item;
    }
    return nullptr;
}

CPopupListItem* CPopupListDlg::EnabledItemAt(const QPoint& point) const
{
    CPopupListItem* item = ItemAt(point);
    return (item && item->IsEnabled()) ? item : nullptr;
}

void CPopupListDlg::HandleMouseMove(const QPoint& point)
{
    m_moved = true;
    const QPoint content(point.x(), point.y() - m_scrollOffset);
    QRect dirty;
    for (const Entry& entry : m_items) {
        CPopupListItem* item = entry.item;
        if (!item->IsEnabled())
            continue;
        const bool contains = item->HitTest(content);
        if (!contains && item->IsHover()) {
            item->SetHover(false);
            dirty |= item->GetRect().translated(0, m_scrollOffset);
        } else if (contains && !item->IsHover()) {
            item->SetHover(true);
            dirty |= item->GetRect().translated(0, m_scrollOffset);
            CloseSubMenu();
            if (item->HasSubItems())
                OpenSubMenu(item);
        } else if (contains && m_subMenu && !m_subMenu->isVisible()) {
            m_subMenu->show();
        }
    }
    if (!dirty.isEmpty())
        update(dirty);
}

void CPopupListDlg::OpenSubMenu(CPopupListItem* item)
{
    auto* sub = new CPopupListDlg(parentWidget());
    sub->m_width = m_width;
    sub->m_itemHeight = m_itemHeight;
    ColorRef normal, hover, selected, c1, c2, c3, c4;
    item->GetBkColors(&normal, &hover, &selected);
    item->GetTextColors(&c1, &c2, &c3, &c4);
    const QStringList& texts = item->SubItemTexts();
    for (int i = 0; i < texts.size(); ++i) {
        CPopupListItem* subItem = sub->AddItem(texts.at(i));
        subItem->SetData(item->SubItemData().value(i));
        subItem->SetBkColors(normal, hover, selected);
        subItem->SetTextColors(c1, c2, c3, c4);
        if (item->GetFont())
            subItem->SetFont(&*item->GetFont());
    }
    const QRect window = geometry();
    const int itemTop = mapToGlobal(QPoint(0, item->GetRect().top() + m_scrollOffset)).y();
    sub->m_anchor = QPoint(window.left() + window.width() - 8, itemTop - 8);
    sub->m_topLevel = false;
    sub->m_parentList = this;
    m_subMenu = sub;
    sub->show();
}

void CPopupListDlg::CloseSubMenu()
{
    if (!m_subMenu)
        return;
    CPopupListDlg* sub = m_subMenu;
    m_subMenu = nullptr;
    sub->DestroyWindow();
    sub->hide();
    // The sub-menu may be the one delivering the event that closes it.
    sub->deleteLater();
}

void CPopupListDlg::DestroyWindow()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    CloseSubMenu();
    if (!m_topLevel && m_parentList) {
        if (CPopupListItem* picked = GetSelectedItem())
            m_parentList->m_resultData = picked->GetData();
    }
}

void CPopupListDlg::EndList(int result)
{
    done(result);
}

void CPopupListDlg::HandleLeftDown(const QPoint& point)
{
    if (rect().contains(point)) {
        m_pressed = ItemAt(point);
        return;
    }
    EndList(IDCANCEL);
    if (!m_topLevel && m_parentList)
        m_parentList->EndList(IDCANCEL);
}

void CPopupListDlg::HandleLeftUp(const QPoint& point)
{
    CPopupListItem* item = EnabledItemAt(point);
    if (!item || item != m_pressed) {
        m_pressed = nullptr;
        return;
    }
    if (m_ownerBox) {
        QPointer<CDropDownBox> box = m_ownerBox;
        EndList(IDCANCEL);
        if (box) {
            box->SetText(item->GetText());
            box->SelectItemAndNotify(item);
        }
        return;
    }
    if (item->HasSubItems())
        return;
    item->SetSelected(true);
    EndList(IDOK);
    if (!m_topLevel && m_parentList)
        m_parentList->EndList(IDCANCEL);
}

void CPopupListDlg::HandleRightDown(const QPoint& point)
{
    if (rect().contains(point))
        return;
    EndList(IDCANCEL);
}

bool CPopupListDlg::ForwardToParent(const QPointF& globalPoint)
{
    return !m_topLevel && m_parentList && m_parentList->isVisible() &&
        m_parentList->geometry().contains(globalPoint.toPoint());
}

void CPopupListDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (ForwardToParent(event->globalPosition())) {
        // Back over the parent list: this sub-menu steps aside until its item is hovered again.
        CPopupListDlg* parentList = m_parentList;
        if (m_moved && !m_subMenu) {
            m_moved = false;
            EndList(IDCANCEL);
        }
        parentList->HandleMouseMove(parentList->mapFromGlobal(event->globalPosition()).toPoint());
        return;
    }
    HandleMouseMove(event->position().toPoint());
}

void CPopupListDlg::mousePressEvent(QMouseEvent* event)
{
    CPopupListDlg* target = ForwardToParent(event->globalPosition()) ? m_parentList : this;
    const QPoint point = target->mapFromGlobal(event->globalPosition()).toPoint();
    if (event->button() == Qt::LeftButton)
        target->HandleLeftDown(point);
    else if (event->button() == Qt::RightButton)
        target->HandleRightDown(point);
}

void CPopupListDlg::mouseReleaseEvent(QMouseEvent* event)
{
    CPopupListDlg* target = ForwardToParent(event->globalPosition()) ? m_parentList : this;
    if (event->button() == Qt::LeftButton)
        target->HandleLeftUp(target->mapFromGlobal(event->globalPosition()).toPoint());
}

void CPopupListDlg::wheelEvent(QWheelEvent* event)
{
    HandleWheel(event->angleDelta().y());
    event->accept();
}

void CPopupListDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Escape ends a running list as the dialog's cancel; a sub-menu only hides.
    if (m_topLevel)
        EndList(IDCANCEL);
    else
        hide();
}
