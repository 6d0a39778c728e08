/*
 * Copies a reading place field by field to and from the history list's records, so a new field
 * needs adding in both directions.
 */
#include "document/view/ReadingPosition.h"

#include "services/ViewHistoryList.h"

#include <algorithm>

void CReadingPosition::Store(const QString& path, const ReadingPlace& place)
{
    if (path.isEmpty())
        return;
    CViewHistoryItem item;
    item.filePath = path;
    item.page = place.page;
    item.posX = place.x;
    item.posY = place.y;
    item.scale = place.zoom;
    item.showMode = place.layoutMode;
    item.facing = place.layoutFlag;
    m_history.Add(item);
}

bool CReadingPosition::Lookup(const QString& path, int pageCount, ReadingPlace* place) const
{
    if (path.isEmpty() || !place)
        return false;
    const CViewHistoryItem* item = m_history.Find(path);
    if (!item)
        return false;
    const int page = std::max(item->page, 0);
    // With pageCount 5, stored page 4 passes and 5 fails. Nothing has been written to place yet,
    // so the caller's values survive a failure.
    if (page >= pageCount)
        return false;
    place->page = page;
    place->x = item->posX;
    place->y = item->posY;
    place->zoom = item->scale;
    place->layoutMode = item->showMode;
    place->layoutFlag = item->facing;
    return true;
}
