#pragma once
// Splitting a PDF file into parts, each written as a new file into a folder: parts of a number
// of pages, or one part per top-level bookmark (from its page up to the page before the next
// one's). The file is opened afresh, so the parts hold what the file holds on disk.
#include <QString>
#include <QStringList>

#include <functional>

namespace SplitDocument {

enum Status { kDone = 0, kCancelled = 1, kOpenFailed = 2, kWriteFailed = 3, kNothingToSplit = 4 };

struct Result {
    int status = kDone;
    QStringList written;
    QString failedPath;  // the part that could not be written
};

// Called after each part with the parts written and the parts in all; false cancels.
using Progress = std::function<bool(int done, int total)>;

// The output folder for the document's parts: baseName under parent, or baseName1, baseName2 …
// when taken. Empty when the folder could not be made.
QString MakeOutputFolder(const QString& parent, const QString& baseName);

Result ByPageCount(const QString& path, const QString& password, int pagesPerPart, const QString& folder,
                   const QString& baseName, bool overwrite, const Progress& progress);
Result ByTopBookmarks(const QString& path, const QString& password, const QString& folder, const QString& baseName,
                      bool overwrite, const Progress& progress);

}  // namespace SplitDocument
