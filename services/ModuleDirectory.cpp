/*
 * Settles the data folder by trying the environment, then two places relative to the executable,
 * then the compiled-in ORVEND_DATA_DIR; the first hit wins and leaves with one trailing slash.
 */
#include "services/ModuleDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString WithSlash(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    // cleanPath strips a trailing slash except from the root, so "/data/" becomes "/data" and
    // regains it, while "/" stays "/".
    return clean.endsWith(u'/') ? clean : clean + u'/';
}
}  // namespace

QString GetModuleDirectory()
{
    return GetModuleDirectoryBeside(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

QString GetModuleDirectoryBeside(const QString& executableFolder)
{
    const QString overridden = qEnvironmentVariable("ORVEND_DATA_DIR");
    if (!overridden.isEmpty())
        return WithSlash(overridden);

    // Beside the executable first (build tree: build/orvendpdf and build/share/orvendpdf),
    // then the installed layout (prefix/bin/orvendpdf and prefix/share/orvendpdf).
    if (!executableFolder.isEmpty()) {
        const QDir exeDir(executableFolder);
        for (const QString& candidate : {exeDir.filePath(QStringLiteral("share/orvendpdf")),
                                         exeDir.filePath(QStringLiteral("../share/orvendpdf"))}) {
            if (QFileInfo(candidate).isDir())
                return WithSlash(candidate);
        }
    }
    // The last resort is returned without a check that the folder exists.
    return WithSlash(QStringLiteral(ORVEND_DATA_DIR));
}
