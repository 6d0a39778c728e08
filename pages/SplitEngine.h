#pragma once
// Cutting a PDF file into parts, each written as a new PDF file into one folder: parts of a
// number of pages, parts that grow page by page until their file passes a size, or one part per
// top-level bookmark. It works on the file as saved, opened afresh with its open password.
//
// Every part name is one file-name component inside the folder: bookmark titles, labels and
// separators never climb out of it or name a hidden file. With overwrite off no existing file is
// replaced; in no case does one part replace another part of the same split. Each part is
// written to a temporary file in the folder first and moved onto its name when it is whole.
#include <QString>
#include <QStringList>

#include <functional>

namespace SplitEngine {

enum Status { kDone = 0, kCancelled = 1, kOpenFailed = 2, kSomeFailed = 3, kNothingToSplit = 4 };

struct Naming {
    bool useLabel = true;
    bool labelBefore = true;  // label and number before the source's name, else after it
    QString label;  // used with useLabel; an empty label leaves only the number
    QString separator;  // between name and label; empty for none
    QString baseName;  // the source's name without folder and extension
    bool overwrite = false;  // replace existing files of the names chosen
};

struct Outcome {
    int status = kDone;
    QStringList written;  // the parts, in order
    QStringList failed;  // the names that could not be written
};

// Told the position reached out of total after each step; false cancels.
using Progress = std::function<bool(int position, int total)>;

Outcome ByPageCount(const QString& path, const QString& password, int pagesPerPart, const QString& folder,
                    const Naming& naming, const Progress& progress = {});
Outcome ByFileSize(const QString& path, const QString& password, qint64 maxMegabytes, const QString& folder,
                   const Naming& naming, const Progress& progress = {});
Outcome ByTopBookmarks(const QString& path, const QString& password, const QString& folder, bool overwrite,
                       const Progress& progress = {});

// text made into one file-name component: no folder separators or control characters, no
// leading dots or spaces (so never "." or ".."), at most maxBytes in UTF-8; fallback when
// nothing is left.
QString SafeComponent(const QString& text, const QString& fallback, int maxBytes = 200);

// The file name (without folder) of part number (0: no number) before a free name is sought.
QString PartFileName(const Naming& naming, int number);

// A new sub-folder of parent for the parts: baseName, else baseName1 … baseName1000, whichever
// can be made first. Empty when none could be made.
QString MakePartsFolder(const QString& parent, const QString& baseName);

}  // namespace SplitEngine
