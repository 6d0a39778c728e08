#include "home/StartToolTile.h"

#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

CStartToolTile::CStartToolTile(unsigned command, const QString& title, const QString& description, const QString& icon,
                               QWidget* parent)
    : QAbstractButton(parent), m_command(command), m_description(description)
{
    setText(title);
    setObjectName(QStringLiteral("Tile%1").arg(command));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 98);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_iconPath = CSkinImageCache::GetInstance()->SkinFilePath(icon);
}

void CStartToolTile::RenderIcons()
{
    if (m_iconsRendered)
        return;
    m_iconsRendered = true;
    m_icon = LoadPdfIconBitmap(m_iconPath, 0, kIconSide, kIconSide);
    m_disabledIcon = LoadPdfIconBitmap(m_iconPath, 1, kIconSide, kIconSide);
    // A file that does not load leaves the text the icon's room.
    if (m_icon.isNull()) {
        updateGeometry();
        update();
    }
}

namespace {

QTextOption WrapOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The height of the text laid out in lines of the width, as WrapOption breaks them.
int WrappedHeight(const QFont& font, const QString& text, int width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(WrapOption());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

// The widest piece of the text that cannot be broken between lines (a word, in any script).
int WidestUnbreakable(const QFontMetrics& metrics, const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    int widest = 0;
    for (qsizetype start = 0, end = finder.toNextBoundary(); end >= 0; start = end, end = finder.toNextBoundary())
        widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, end - start).trimmed()));
    return widest;
}

constexpr int kEdge = 12, kRightEdge = 8, kIconGap = 8;

}  // namespace

QFont CStartToolTile::TitleFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

void CStartToolTile::MakeGroup(const QList<CStartToolTile*>& tiles)
{
    for (CStartToolTile* tile : tiles) {
        tile->m_group.clear();
        for (CStartToolTile* peer : tiles)
            if (peer != tile)
                tile->m_group << peer;
        tile->updateGeometry();
    }
}

bool CStartToolTile::TextUnderIcon(int width) const
{
    if (NeedsTextUnderIcon(width))
        return true;
    for (const QPointer<CStartToolTile>& peer : m_group)
        if (peer && peer->NeedsTextUnderIcon(width))
            return true;
    return false;
}

bool CStartToolTile::NeedsTextUnderIcon(int width) const
{
    if (!HasIcon())
        return false;
    const int room = width - TextLeft() - kRightEdge;
    return WidestUnbreakable(QFontMetrics(TitleFont()), text()) > room ||
        WidestUnbreakable(fontMetrics(), m_description) > room;
}

QRect CStartToolTile::TitleRectFor(int width) const
{
    const bool under = TextUnderIcon(width);
    const int left = under ? kEdge : TextLeft();
    const int top = under ? kEdge + IconSide() + kIconGap : kEdge;
    const int room = std::max(1, width - left - kRightEdge);
    return QRect(left, top, room, WrappedHeight(TitleFont(), text(), room));
}

QRect CStartToolTile::DescriptionRectFor(int width) const
{
    const QRect title = TitleRectFor(width);
    return QRect(title.left(), title.bottom() + 1 + 8, title.width(), WrappedHeight(font(), m_description, title.width()));
}

int CStartToolTile::heightForWidth(int width) const
{
    return std::max(98, DescriptionRectFor(width).bottom() + 1 + 10);
}

void CStartToolTile::paintEvent(QPaintEvent*)
{
    RenderIcons();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hot = isEnabled() && (m_hot || hasFocus());
    painter.setPen(QColor(0xCC, 0xCC, 0xCC));
    painter.setBrush(hot ? QColor(0xEB, 0x92, 0xDB) : QColor(Qt::white));
    painter.drawRoundedRect(frame, 4, 4);
    const QImage& icon = isEnabled() || m_disabledIcon.isNull() ? m_icon : m_disabledIcon;
    if (!icon.isNull())
        painter.drawImage(12, 12, icon);
    const QColor titleColor = !isEnabled() ? QColor(0xBD, 0xBD, 0xBD) : hot ? QColor(0xFB, 0xFB, 0xFB) : QColor(0x33, 0x33, 0x33);
    const QColor textColor = !isEnabled() ? QColor(0xBD, 0xBD, 0xBD) : hot ? QColor(0xFB, 0xFB, 0xFB) : QColor(0x99, 0x99, 0x99);
    painter.setFont(TitleFont());
    painter.setPen(titleColor);
    painter.drawText(TitleRect(), text(), WrapOption());
    painter.setFont(font());
    painter.setPen(textColor);
    painter.drawText(DescriptionRect(), m_description, WrapOption());
}

void CStartToolTile::enterEvent(QEnterEvent*)
{
    m_hot = true;
    update();
}

void CStartToolTile::leaveEvent(QEvent*)
{
    m_hot = false;
    update();
}
