#pragma once
// Names of the batch's inputs and outputs. Paths are the system's ("/" separated); a file's
// extension is the text after the last "." of its name, never of a folder above it.
#include <QSet>
#include <QString>

namespace BatchPaths {

// True when the file's extension is "pdf" in any case ("a.PDF" is, "a.xpdf" and "pdf" are not).
bool IsPdfPath(const QString& path);
// The file's name without folder and last extension ("a.b.pdf" -> "a.b").
QString BaseName(const QString& path);
// The file's extension without the dot, as written; empty when the name has none.
QString Extension(const QString& path);
// folder/base + extension, or base + n + extension (n = 1, 2, ...) for the first n whose name is
// taken by no file or folder: an existing file is never replaced. Empty when none is free. Names
// in taken count as taken too (those a run has given to files it has not written yet).
QString FreeFileName(const QString& folder, const QString& base, const QString& extension,
                     const QSet<QString>& taken = {});
// The folder for a source's results: its own folder with sameFolder, else outputFolder.
QString OutputFolderFor(const QString& source, bool sameFolder, const QString& outputFolder);

}  // namespace BatchPaths
