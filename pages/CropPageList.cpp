#include "pages/CropPageList.h"

#include <QStringList>

namespace CropPageList {

namespace {

bool Admitted(int pageNumber, int subset)
{
    if (subset == kEvenOnly)
        return pageNumber % 2 == 0;
    if (subset == kOddOnly)
        return pageNumber % 2 == 1;
    return true;
}

// The page numbers first … last of a piece ("7" or "7-10"); false when it names none.
bool ReadPiece(const QString& piece, int pageCount, int* first, int* last)
{
    const QStringList ends = piece.trimmed().split(u'-');
    if (ends.size() > 2)
        return false;
    bool firstOk = false, lastOk = false;
    *first = ends[0].trimmed().toInt(&firstOk);
    *last = ends.size() == 2 ? ends[1].trimmed().toInt(&lastOk) : *first;
    if (ends.size() == 1)
        lastOk = firstOk;
    return firstOk && lastOk && *first >= 1 && *first <= *last && *last <= pageCount;
}

}  // namespace

Result Build(bool allPages, const QString& rangeText, int subset, int pageCount)
{
    Result result;
    if (allPages) {
        for (int n = 1; n <= pageCount; ++n)
            if (Admitted(n, subset))
                result.pages.append(n - 1);
        return result;
    }
    QString text = rangeText.trimmed();
    if (text.endsWith(u','))
        text.chop(1);
    const QStringList pieces = text.split(u',');
    for (const QString& piece : pieces) {
        int first = 0, last = 0;
        if (!ReadPiece(piece, pageCount, &first, &last)) {
            result.ok = false;
            result.badPiece = piece.trimmed();
            result.pages.clear();
            return result;
        }
        for (int n = first; n <= last; ++n)
            if (Admitted(n, subset))
                result.pages.append(n - 1);
    }
    return result;
}

}  // namespace CropPageList
