#include "common/ChildProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "common/ChildEntry.h"
#include "program/OrvendPDFApp.h"

namespace childprogram {

void Say(const char* tag, const char* line)
{
    std::printf("%s:%s\n", tag, line);
    std::fflush(stdout);
}

int RunProgram(int argc, char** argv, const char* tag, const std::function<bool()>& look)
{
    QApplication qt(argc, argv);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (look())
            timer.stop();
    });
    timer.start(20);
    int status = -1;
    {
        COrvendPDFApp app;
        status = app.Run(argc, argv);
    }
    Say(tag, QByteArray("STATUS " + QByteArray::number(status)).constData());
    return status;
}

QProcessEnvironment PrivateUser(const QTemporaryDir& home, const char* entry)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(orvend::test::kChildEntryVariable), QString::fromLatin1(entry));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString folder = home.filePath(QString::fromLatin1(variable));
        if (!QDir().mkpath(folder))
            return {};
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QString::fromLatin1(variable), folder);
    }
    return environment;
}

}  // namespace childprogram
