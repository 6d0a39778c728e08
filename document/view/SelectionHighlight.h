#pragma once
// The tint of selected text and search hits: RGB(0, 100, 150) at alpha 79 over the region.
class QPainter;
class QRegion;

void DrawSelectionHighlight(QPainter* painter, const QRegion& region);
