#pragma once
// A row of the kit's buttons placed from a right edge leftwards: each keeps its designed width
// for a short caption and grows to hold a longer one (another language's), so no caption is cut.
#include <QList>

class QAbstractButton;

// buttons in their order from left to right; right is the row's right edge (exclusive).
void PlaceButtonRow(const QList<QAbstractButton*>& buttons, int right, int top, int leastWidth, int height, int gap);
// The width a button needs for its caption with the kit's padding, at least leastWidth.
int ButtonWidthFor(const QAbstractButton* button, int leastWidth);
