#include "conversion/BatchPaths.h"

#include <QDir>
#include <QFileInfo>

namespace BatchPaths {

namespace {

// Past this many numbered names the output is refused rather than written over a file.
constexpr int kMaxNumberedNames = 100000;

}  // namespace

bool IsPdfPath(const QString& path)
{
    return Extension(path).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

QString Extension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

QString BaseName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

QString FreeFileName(const QString& folder, const QString& base, const QString& extension, const QSet<QString>& taken)
{
    const QDir dir(folder);
    for (int n = 0; n <= kMaxNumberedNames; ++n) {
        const QString name = base + (n == 0 ? QString() : QString::number(n)) + extension;
        const QString path = dir.filePath(name);
        if (!taken.contains(path) && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
    return QString();
}

QString OutputFolderFor(const QString& source, bool sameFolder, const QString& outputFolder)
{
    return sameFolder ? QFileInfo(source).absolutePath() : outputFolder;
}

}  // namespace BatchPaths
