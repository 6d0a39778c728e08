#include "uikit/ButtonRow.h"

#include <QAbstractButton>
#include <QFontMetrics>

#include <algorithm>

namespace {
// Room on each side of a caption, as the designed buttons leave around theirs.
constexpr int kCaptionPadding = 12;
}  // namespace

int ButtonWidthFor(const QAbstractButton* button, int leastWidth)
{
    return std::max(leastWidth, button->fontMetrics().horizontalAdvance(button->text()) + 2 * kCaptionPadding);
}

void PlaceButtonRow(const QList<QAbstractButton*>& buttons, int right, int top, int leastWidth, int height, int gap)
{
    int x = right;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        const int width = ButtonWidthFor(*it, leastWidth);
        x -= width;
        (*it)->setGeometry(x, top, width, height);
        x -= gap;
    }
}
