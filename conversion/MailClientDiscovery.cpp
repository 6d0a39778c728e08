#include "conversion/MailClientDiscovery.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// xdg-mime reads two small files; one that does not answer in this time is taken for none.
constexpr int kQueryMilliseconds = 10000;

}  // namespace

MailClient CMailClientDiscovery::DefaultMailClient()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForFinished(kQueryMilliseconds) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    // The first entry named; mimeapps.list may list several, separated by ";".
    const QString id = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().section(u';', 0, 0).trimmed();
    if (!id.endsWith(QStringLiteral(".desktop")))
        return {};
    const QString name = EntryName(id);
    return {id, name.isEmpty() ? id : name};
}

QString CMailClientDiscovery::EntryName(const QString& desktopId)
{
    QFile entry(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&entry);
    bool inMainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'['))
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
        else if (inMainGroup && line.startsWith(QStringLiteral("Name=")))
            return line.mid(5).trimmed();
    }
    return QString();
}
