#include "conversion/BatchFolderWalk.h"

#include <QDir>
#include <QFileInfo>

#include "conversion/BatchPaths.h"

namespace BatchFolderWalk {

namespace {

void Walk(const QString& folder, const QSet<QString>& extensions, QSet<QString>& seen, QStringList& files)
{
    const QString key = QFileInfo(folder).canonicalFilePath();
    if (key.isEmpty() || seen.contains(key))
        return;
    seen.insert(key);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                   QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink())
                Walk(entry.absoluteFilePath(), extensions, seen, files);
        } else if (entry.isFile() && extensions.contains(BatchPaths::Extension(entry.fileName()).toLower())) {
            files << entry.absoluteFilePath();
        }
    }
}

}  // namespace

QSet<QString> ExtensionsOf(const QString& tableFilter)
{
    QSet<QString> extensions;
    const QStringList parts = tableFilter.split(QLatin1Char('|'));
    for (int i = 1; i < parts.size(); i += 2)
        for (const QString& pattern : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "*.pdf", and the table's "*ofd" spelling of the same.
            QString extension = pattern.trimmed();
            if (!extension.startsWith(QLatin1Char('*')))
                continue;
            extension.remove(0, 1);
            if (extension.startsWith(QLatin1Char('.')))
                extension.remove(0, 1);
            if (!extension.isEmpty())
                extensions.insert(extension.toLower());
        }
    return extensions;
}

QStringList FilesUnder(const QString& folder, const QSet<QString>& extensions)
{
    QStringList files;
    QSet<QString> seen;
    if (QFileInfo(folder).isDir())
        Walk(folder, extensions, seen, files);
    return files;
}

}  // namespace BatchFolderWalk
