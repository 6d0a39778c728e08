/*
 * Turns a command row's ids and icon name into the strings its element shows.
 */
#include "uikit/CommandRow.h"

#include <cstring>

#include "services/LangService.h"
#include "uikit/SkinImageCache.h"

QString CommandRowLabel(const CCommandRow& row)
{
    return row.label > 0 ? LoadLangString("OrvendPDF", static_cast<unsigned>(row.label)) : QString();
}

QString CommandRowTooltip(const CCommandRow& row)
{
    return row.tooltip != 0 ? LoadLangString("OrvendPDF", static_cast<unsigned>(row.tooltip)) : QString();
}

QString CommandRowIconPath(const CCommandRow& row)
{
    // The null test must come first, as the other two read the string.
    if (!row.icon || !*row.icon || std::strcmp(row.icon, "Sep") == 0)
        return QString();
    return SkinPath(QString::fromUtf8(row.icon));
}
