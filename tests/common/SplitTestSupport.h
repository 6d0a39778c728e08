#pragma once
// PDF books for the split tests: pages that tell themselves apart by width, an optional outline of
// top-level bookmarks, and optional incompressible bulk per page to give files a size.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace splittest {

struct Bookmark {
    QString title;
    int page;  // zero-based
};

// Page i is 100 + i points wide. bulkBytes of random data per page are drawn as an image.
bool WriteBook(const QString& path, int pages, const QList<Bookmark>& bookmarks = {}, int bulkBytes = 0,
               bool withOutline = true);
// Page widths of a file (−1 entries for a file that does not open).
QList<int> PageWidths(const QString& path);
// Every file under folder, recursively, relative to it.
QStringList FilesUnder(const QString& folder);

}  // namespace splittest
