#include "navigation/EmptyState.h"

#include <QPainter>

#include <algorithm>

#include "navigation/NavText.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

void CEmptyState::Paint(QPainter* painter, const QRect& client)
{
    if (!m_made) {
        m_made = true;
        m_picture = LoadPdfIcon(SkinPath(QStringLiteral("Navagation\\NoComments.pdf")), 96, 96);
    }
    const int pictureHeight = m_picture.isNull() ? 0 : m_picture.height();
    if (!m_picture.isNull())
        painter->drawImage(std::max(0, (client.width() - m_picture.width()) / 2 + client.left()), 24, m_picture);
    QFont font = painter->font();
    font.setPixelSize(20);
    painter->setFont(font);
    painter->setPen(QColor(0x5C, 0x5C, 0x5C));
    painter->drawText(QRect(0, 24 + pictureHeight + 6, client.right(), 30), Qt::AlignHCenter | Qt::TextSingleLine,
                      NavText(m_textId));
}
