#pragma once
// Fonts described the way the controls' designs give them: a face, a cell height in pixels
// and a weight on the 100..900 scale.
#include <QFont>
#include <QString>

// A font whose line (ascent plus descent) is about cellHeight pixels high.
QFont FontFromCellHeight(const QString& face, int cellHeight, int weight);
