#include "ProgramSources.h"

#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace {

const QStringList kSkipped = {QStringLiteral("tests"),   QStringLiteral("bench"),   QStringLiteral("engine"),
                              QStringLiteral("service"), QStringLiteral("resources"), QStringLiteral("scripts"),
                              QStringLiteral("docs"),    QStringLiteral("cmake"),   QStringLiteral("contracts")};

bool Skipped(const QString& relative)
{
    const QString top = relative.section(u'/', 0, 0);
    return top.startsWith(u'.') || top.startsWith(QStringLiteral("build")) || kSkipped.contains(top);
}

}  // namespace

QList<ProgramSource> ProgramSourcesIn(const QString& root)
{
    QList<ProgramSource> sources;
    QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(root.size() + 1);
        if (Skipped(relative))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            sources.append({relative, QString::fromUtf8(file.readAll())});
    }
    // In the order of their paths, so that runs are alike.
    std::sort(sources.begin(), sources.end(), [](const ProgramSource& a, const ProgramSource& b) { return a.path < b.path; });
    return sources;
}
