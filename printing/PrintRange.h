#pragma once
// The pages a print run takes, in print order, from the range choice of the dialog:
// all pages, the current page (or view), or a typed range such as "2-4,7" or "10-1".
#include <QList>
#include <QString>

#include "printing/PrintSettings.h"

namespace PrintRange {

// Whether a typed range is well formed and every page number lies in 1 … pageCount.
bool IsValid(const QString& text, int pageCount);

// The 0-based pages of the settings' range kind, subset and order; a typed range that is not
// valid gives every page (the dialog refuses it at OK). Repeated pages stay repeated.
QList<int> Pages(const PrintSettings& settings, int pageCount);

}  // namespace PrintRange
