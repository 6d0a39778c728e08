#include "uikit/LogFont.h"

#include <QFontMetrics>

QFont FontFromCellHeight(const QString& face, int cellHeight, int weight)
{
    QFont font(face);
    font.setWeight(QFont::Weight(weight));
    // The cell height includes the internal leading; start from the usual 3/4 em and shrink
    // until the fallback face that fontconfig picks really fits the cell.
    int pixelSize = qMax(1, cellHeight * 3 / 4 + 1);
    font.setPixelSize(pixelSize);
    while (pixelSize > 1 && QFontMetrics(font).height() > cellHeight) {
        font.setPixelSize(--pixelSize);
    }
    return font;
}
