#include "home/StartToolTile.h"

#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

#include <QPainter>

#include <algorithm>
#include <QPainterPath>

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
    const QString path = CSkinImageCache::GetInstance()->SkinFilePath(icon);
    m_icon = LoadPdfIconBitmap(path, 0, 40, 40);
    m_disabledIcon = LoadPdfIconBitmap(path, 1, 40, 40);
}

int CStartToolTile::heightForWidth(int width) const
{
    QFont bold = font();
    bold.setBold(true);
    const int textWidth = std::max(1, width - TextLeft() - 8);
    const QRect description = fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000),
                                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_description);
    return std::max(98, 12 + QFontMetrics(bold).height() + 8 + description.height() + 10);
}

void CStartToolTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hot = isEnabled() && (m_hot || hasFocus());
    painter.setPen(QColor(0xCC, 0xCC, 0xCC));
    painter.setBrush(hot ? QColor(0xEB, 0x92, 0xDB) : QColor(Qt::white));
    painter.drawRoundedRect(frame, 4, 4);
    const QImage& icon = isEnabled() || m_disabledIcon.isNull() ? m_icon : m_disabledIcon;
    const int x = TextLeft();
    if (!icon.isNull())
        painter.drawImage(12, 12, icon);
    const QColor titleColor = !isEnabled() ? QColor(0xBD, 0xBD, 0xBD) : hot ? QColor(0xFB, 0xFB, 0xFB) : QColor(0x33, 0x33, 0x33);
    const QColor textColor = !isEnabled() ? QColor(0xBD, 0xBD, 0xBD) : hot ? QColor(0xFB, 0xFB, 0xFB) : QColor(0x99, 0x99, 0x99);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(titleColor);
    const QRect titleRect(x, 12, width() - x - 8, QFontMetrics(bold).height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.setFont(font());
    painter.setPen(textColor);
    painter.drawText(QRect(x, titleRect.bottom() + 8, width() - x - 8, height() - titleRect.bottom() - 10),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_description);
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
