#pragma once
// The pages a crop works on, from the crop dialog's choice: all pages, or a range text of page
// numbers and ranges ("1,3,5,7-10"), each kept or dropped by the subset (all, even or odd page
// numbers).
#include <QList>
#include <QString>

namespace CropPageList {

enum Subset { kAllOfRange = 34055, kEvenOnly = 34056, kOddOnly = 34057 };

struct Result {
    QList<int> pages;  // zero-based, in the order typed
    QString badPiece;  // the piece of the text that names no page of the document, when refused
    bool ok = true;
};

// A range "a-b" stands for every page from a to b. A piece that is empty (two commas in a row,
// or nothing typed), that is not a number or a rising range, or that names a page outside
// 1 … pageCount refuses the whole text. One comma at the end is allowed.
Result Build(bool allPages, const QString& rangeText, int subset, int pageCount);

}  // namespace CropPageList
