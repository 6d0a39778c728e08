/*
 * Tints a region with a single translucent fill.
 */
#include "document/view/SelectionHighlight.h"

#include <QPainter>
#include <QRegion>

void DrawSelectionHighlight(QPainter* painter, const QRegion& region)
{
    if (!painter || region.isEmpty())
        return;
    painter->save();
    // Intersecting keeps the clip already set on the painter in force.
    painter->setClipRegion(region, Qt::IntersectClip);
    painter->fillRect(region.boundingRect(), QColor(0, 100, 150, 79));
    painter->restore();
}
