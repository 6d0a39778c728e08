/*
 * Spreads the pages of one PDF icon over the picture slots of a button's states.
 */
#include "uikit/ButtonStateIcons.h"

#include "uikit/PdfIcon.h"

bool LoadButtonStateIcons(const QString& path, const QSize& size, ButtonStateIconSlots& slots)
{
    const std::optional<QList<QImage>> pages = LoadPdfIconPages(path, size.width(), size.height(), 4);
    if (!pages)
        return false;
    // Cleared only once loading has worked; this also drops old pictures from slots the new file
    // doesn't fill.
    slots = {};
    if (pages->size() == 2) {
        slots[0] = pages->at(0);
        slots[3] = pages->at(1);
        return true;
    }
    for (int i = 0; i < pages->size() && i < int(slots.size()); ++i)
        slots[size_t(i)] = pages->at(i);
    return true;
}
