#include "home/lists/FileItemView.h"

#include "home/lists/ThumbnailCache.h"

#include "services/LangService.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QPainterPath>

namespace {

constexpr int kRowHeight = 44;
constexpr int kRowGap = 2;
constexpr int kCardWidth = 180;
constexpr int kCardHeight = 240;
constexpr int kCardGap = 16;
constexpr int kThumbWidth = 140;
constexpr int kThumbHeight = 160;
constexpr int kButton = 24;
constexpr int kMargin = 4;

const QColor kRowColor(0xFB, 0xFB, 0xFB);
const QColor kHoverColor(223, 227, 217);
const QColor kCheckedColor(216, 205, 171);
const QColor kTextColor(0x2F, 0x2F, 0x2F);
const QColor kMissingColor(0xC0, 0x39, 0x2B);

}  // namespace

CFileItemView::CFileItemView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CFileItemView::SetItems(std::vector<CFileItem> items)
{
    m_items = std::move(items);
    m_hovered = m_pressed = -1;
    m_current = m_items.empty() ? -1 : std::min(std::max(m_current, 0), Count() - 1);
    UpdateHeight();
    update();
}

void CFileItemView::SetMode(int mode)
{
    m_mode = mode;
    UpdateHeight();
    update();
}

void CFileItemView::SetThumbnails(CThumbnailCache* cache)
{
    m_thumbnails = cache;
    if (cache)
        connect(cache, &CThumbnailCache::Ready, this, [this] {
            if (m_mode == IconMode)
                update();
        });
}

void CFileItemView::SetEmptyTexts(const QString& text, const QString& hint)
{
    m_emptyText = text;
    m_emptyHint = hint;
}

void CFileItemView::SetCurrent(int index)
{
    m_current = index >= 0 && index < Count() ? index : -1;
    if (m_current >= 0)
        Q_EMIT CurrentMoved(ItemRect(m_current));
    update();
}

int CFileItemView::Relayout(int width)
{
    if (m_mode == ListMode) {
        int y = kMargin;
        for (CFileItem& item : m_items) {
            item.rect = QRect(kMargin, y, std::max(0, width - 2 * kMargin), kRowHeight);
            y += kRowHeight + kRowGap;
        }
        m_columns = 1;
        return m_items.empty() ? 240 : y + kMargin;
    }
    m_columns = std::max(1, (width - 2 * kMargin + kCardGap) / (kCardWidth + kCardGap));
    int bottom = kMargin;
    for (int i = 0; i < Count(); ++i) {
        const int column = i % m_columns, row = i / m_columns;
        m_items[i].rect = QRect(kMargin + column * (kCardWidth + kCardGap), kMargin + row * (kCardHeight + kCardGap),
                                kCardWidth, kCardHeight);
        bottom = m_items[i].rect.bottom() + 1;
    }
    return m_items.empty() ? 240 : bottom + kMargin;
}

CFileItemView::ListColumns CFileItemView::ColumnsOfRow(const QRect& row)
{
    ListColumns columns;
    columns.nameLeft = row.left() + kMargin + kButton + 8;
    columns.dateLeft = row.center().x() + 16;
    columns.sizeRight = row.right() - 11;
    return columns;
}

CFileItemView::ListColumns CFileItemView::Columns() const
{
    return ColumnsOfRow(QRect(kMargin, 0, std::max(0, width() - 2 * kMargin), kRowHeight));
}

QRect CFileItemView::ItemRect(int index) const
{
    return index >= 0 && index < Count() ? m_items[index].rect : QRect();
}

QRect CFileItemView::StarRect(int index) const
{
    const QRect r = ItemRect(index);
    if (r.isNull() || !m_showButtons)
        return QRect();
    if (m_mode == ListMode)
        return QRect(r.center().x() - 2 * kButton - 16, r.top() + (r.height() - kButton) / 2, kButton, kButton);
    return QRect(r.right() - 2 * kButton - 8, r.bottom() - kButton - 6, kButton, kButton);
}

QRect CFileItemView::MoreRect(int index) const
{
    const QRect star = StarRect(index);
    return star.isNull() ? QRect() : star.translated(kButton + 2, 0);
}

int CFileItemView::HitTest(const QPoint& point) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].rect.contains(point))
            return i;
    return -1;
}

QImage CFileItemView::Picture(const QString& relativePath, int size, int page) const
{
    const QString key = QStringLiteral("%1|%2|%3").arg(relativePath).arg(size).arg(page);
    auto found = m_pictures.constFind(key);
    if (found == m_pictures.constEnd())
        found = m_pictures.insert(
            key, LoadPdfIconBitmap(CSkinImageCache::GetInstance()->SkinFilePath(relativePath), page, size, size));
    return *found;
}

void CFileItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_items.empty()) {
        PaintEmpty(painter);
        return;
    }
    for (int i = 0; i < Count(); ++i) {
        if (m_mode == ListMode)
            PaintRow(painter, i);
        else
            PaintCard(painter, i);
    }
}

void CFileItemView::PaintEmpty(QPainter& painter)
{
    const QImage picture = Picture(QStringLiteral("FileItemTools/NoRecentFiles.pdf"), 96);
    int y = 24;
    if (!picture.isNull()) {
        painter.drawImage((width() - picture.width()) / 2, y, picture);
        y += picture.height() + 16;
    }
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(font().pointSizeF() * 1.3);
    painter.setFont(bold);
    painter.setPen(QColor(0x0C, 0x0C, 0x0C));
    painter.drawText(QRect(0, y, width(), 30), Qt::AlignCenter, m_emptyText);
    painter.setFont(font());
    painter.setPen(kTextColor);
    painter.drawText(QRect(16, y + 34, width() - 32, 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyHint);
}

void CFileItemView::PaintRow(QPainter& painter, int index)
{
    const CFileItem& item = m_items[index];
    const QRect r = item.rect;
    const QColor ground = index == m_current && hasFocus() ? kCheckedColor : index == m_hovered ? kHoverColor : kRowColor;
    painter.fillRect(r, ground);
    const QImage icon = Picture(item.category ? QStringLiteral("FileItemTools/folder.pdf")
                                              : QStringLiteral("FileItemTools/fileIcon.pdf"), kButton);
    if (!icon.isNull())
        painter.drawImage(r.left() + kMargin, r.top() + (r.height() - icon.height()) / 2, icon);
    const int mid = r.center().x();
    const ListColumns columns = ColumnsOfRow(r);
    const int nameLeft = columns.nameLeft;
    int nameRight = (m_showButtons ? StarRect(index).left() : mid) - 8;
    QString marker;
    if (item.missing)
        marker = LangText(65803);
    const QFontMetrics metrics(font());
    if (!marker.isEmpty())
        nameRight -= metrics.horizontalAdvance(marker) + 12;
    if (item.cloudState >= 0)
        nameRight -= 28;
    if (item.pinned)
        nameRight -= 20;
    painter.setPen(item.missing ? QColor(0x99, 0x99, 0x99) : kTextColor);
    const QString name = metrics.elidedText(item.name, Qt::ElideMiddle, std::max(0, nameRight - nameLeft));
    const QRect nameRect(nameLeft, r.top(), metrics.horizontalAdvance(name) + 2, r.height());
    painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, name);
    int x = nameRect.right() + 8;
    if (item.pinned) {
        const QImage pin = Picture(QStringLiteral("FileItemTools/pin.pdf"), 16);
        painter.drawImage(x, r.top() + (r.height() - pin.height()) / 2, pin);
        x += 20;
    }
    if (item.cloudState >= 0) {
        const QImage cloud = Picture(QStringLiteral("FileItemTools/filecloud.pdf"), 20);
        painter.drawImage(x, r.top() + (r.height() - cloud.height()) / 2, cloud);
        if (item.cloudState > 0) {
            painter.setBrush(item.cloudState == 1 ? QColor(0x24, 0x8B, 0xD6) : QColor(0xE6, 0x7E, 0x22));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(x + 18, r.top() + r.height() / 2 - 7), 4, 4);
        }
        x += 28;
    }
    if (!marker.isEmpty()) {
        painter.setPen(kMissingColor);
        painter.drawText(QRect(x, r.top(), metrics.horizontalAdvance(marker) + 4, r.height()), Qt::AlignVCenter, marker);
    }
    painter.setPen(kTextColor);
    if (!item.category) {
        painter.drawText(QRect(columns.dateLeft, r.top(), r.width() / 4, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         item.dateText);
        painter.drawText(QRect(columns.sizeRight - 109, r.top(), 110, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                         item.sizeText);
    }
    PaintButtons(painter, index);
}

void CFileItemView::PaintCard(QPainter& painter, int index)
{
    const CFileItem& item = m_items[index];
    const QRect r = item.rect;
    QPainterPath round;
    round.addRoundedRect(r, 8, 8);
    const QColor ground = index == m_current && hasFocus() ? QColor(0xE0, 0xE0, 0xE0)
                          : index == m_hovered            ? QColor(0xEA, 0xEA, 0xEA)
                                                          : QColor(0xF4, 0xF4, 0xF4);
    painter.fillPath(round, ground);
    const QRect thumbBox(r.left() + (r.width() - kThumbWidth) / 2, r.top() + 14, kThumbWidth, kThumbHeight);
    QImage picture;
    bool pending = false;
    if (item.category)
        picture = Picture(QStringLiteral("FileItemTools/folder.pdf"), 96);
    else if (!item.path.isEmpty() && !item.missing && m_thumbnails)
        picture = m_thumbnails->Find(item.path, kThumbWidth, kThumbHeight, &pending);
    if (picture.isNull() && !pending && !item.category)
        picture = Picture(item.missing || item.path.isEmpty() ? QStringLiteral("FileItemTools/fileIcon.pdf")
                                                              : QStringLiteral("Protection/sec_icon.pdf"), 64);
    if (!picture.isNull()) {
        const QPoint at(thumbBox.left() + (thumbBox.width() - picture.width()) / 2,
                        thumbBox.top() + (thumbBox.height() - picture.height()) / 2);
        painter.drawImage(at, picture);
        if (!item.category) {
            painter.setPen(QColor(0x2F, 0x2F, 0x2F));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(at, picture.size()).adjusted(-1, -1, 0, 0));
        }
    } else {
        painter.fillRect(thumbBox.adjusted(20, 10, -20, -10), QColor(0xFF, 0xFF, 0xFF));
    }
    if (item.cloudState >= 0)
        painter.drawImage(r.right() - 24, r.top() + 4, Picture(QStringLiteral("FileItemTools/filecloud.pdf"), 20));
    if (item.pinned)
        painter.drawImage(r.left() + 6, r.top() + 6, Picture(QStringLiteral("FileItemTools/pin.pdf"), 16));
    painter.setPen(QColor(0x1B, 0x1B, 0x1B));
    const QRect nameRect(r.left() + 10, thumbBox.bottom() + 6, r.width() - 20, 36);
    painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                     QFontMetrics(font()).elidedText(item.name, Qt::ElideMiddle, nameRect.width() * 2 - 20));
    painter.setPen(item.missing ? kMissingColor : kTextColor);
    const QString facts = item.missing ? LangText(65803)
                          : item.category ? QString()
                                          : item.dateText + QStringLiteral("  |  ") + item.sizeText;
    painter.drawText(QRect(r.left() + 10, r.bottom() - 30, r.width() - 20, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     index == m_hovered && m_showButtons ? QString() : facts);
    PaintButtons(painter, index);
}

void CFileItemView::PaintButtons(QPainter& painter, int index)
{
    if (!m_showButtons)
        return;
    const CFileItem& item = m_items[index];
    const bool hovered = index == m_hovered || (index == m_current && hasFocus());
    if (!hovered && !item.starred)
        return;
    // Page 2 of the star is its pressed state: a starred item shows it.
    const QImage starPicture = Picture(QStringLiteral("FileItemTools/starred.pdf"), kButton, item.starred ? 2 : 0);
    if (!starPicture.isNull())
        painter.drawImage(StarRect(index).topLeft(), starPicture);
    if (hovered) {
        const QImage more = Picture(QStringLiteral("FileItemTools/fileitem_more.pdf"), kButton);
        if (!more.isNull())
            painter.drawImage(MoreRect(index).topLeft(), more);
    }
}

void CFileItemView::resizeEvent(QResizeEvent*)
{
    UpdateHeight();
}

void CFileItemView::UpdateHeight()
{
    setMinimumHeight(Relayout(width()));
    // Empty, the view shows its picture and texts whole: the scroll area it lies in keeps room
    // for them, so a short window scrolls the page around it rather than clipping them.
    QWidget* viewport = parentWidget();
    if (auto* area = qobject_cast<QScrollArea*>(viewport ? viewport->parentWidget() : nullptr))
        area->setMinimumHeight(m_items.empty() ? minimumHeight() : 0);
}

void CFileItemView::mouseMoveEvent(QMouseEvent* event)
{
    const int hit = HitTest(event->position().toPoint());
    if (hit != m_hovered) {
        m_hovered = hit;
        update();
    }
}

void CFileItemView::leaveEvent(QEvent*)
{
    m_hovered = -1;
    update();
}

void CFileItemView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = HitTest(event->position().toPoint());
    m_pressPoint = event->position().toPoint();
    if (m_pressed >= 0)
        SetCurrent(m_pressed);
}

void CFileItemView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int hit = HitTest(point);
    const int pressed = m_pressed;
    m_pressed = -1;
    if (event->button() == Qt::RightButton) {
        if (hit >= 0 && hit == pressed) {
            SetCurrent(hit);
            Q_EMIT MenuRequested(hit, event->globalPosition().toPoint());
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_items.empty()) {
        if (rect().contains(point) && rect().contains(m_pressPoint))
            Q_EMIT EmptyClicked();
        return;
    }
    // A click counts where the press and the release meet the same part.
    if (hit < 0 || hit != pressed)
        return;
    if (StarRect(hit).contains(point) && StarRect(hit).contains(m_pressPoint))
        Q_EMIT StarClicked(hit);
    else if (MoreRect(hit).contains(point) && MoreRect(hit).contains(m_pressPoint))
        Q_EMIT MenuRequested(hit, mapToGlobal(MoreRect(hit).bottomLeft()));
}

void CFileItemView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int hit = HitTest(point);
    if (hit >= 0 && !StarRect(hit).contains(point) && !MoreRect(hit).contains(point))
        Q_EMIT Activated(hit);
}

void CFileItemView::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's menu comes with the right button's release; this is the keyboard's.
    if (event->reason() == QContextMenuEvent::Mouse || m_current < 0)
        return;
    Q_EMIT MenuRequested(m_current, mapToGlobal(ItemRect(m_current).center()));
}

void CFileItemView::keyPressEvent(QKeyEvent* event)
{
    if (m_items.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int step = m_mode == ListMode ? 1 : m_columns;
    int next = m_current;
    switch (event->key()) {
    case Qt::Key_Down: next = m_current < 0 ? 0 : std::min(Count() - 1, m_current + step); break;
    case Qt::Key_Up: next = m_current < 0 ? 0 : std::max(0, m_current - step); break;
    case Qt::Key_Right: next = m_mode == IconMode ? std::min(Count() - 1, m_current + 1) : m_current; break;
    case Qt::Key_Left: next = m_mode == IconMode ? std::max(0, m_current - 1) : m_current; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = Count() - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0)
            Q_EMIT Activated(m_current);
        return;
    case Qt::Key_Menu:
        if (m_current >= 0)
            Q_EMIT MenuRequested(m_current, mapToGlobal(ItemRect(m_current).center()));
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    SetCurrent(next);
}
