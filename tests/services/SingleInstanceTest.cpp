// Single instance with real processes: this test program starts itself again as the second copy.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/services/SingleInstance.h"
#include "common/TestEnvironment.h"

namespace {
// Environment of the child: the server to hand over to and the arguments, one a line.
const char* kChildServer = "ORVEND_SINGLE_INSTANCE_SERVER";
const char* kChildArguments = "ORVEND_SINGLE_INSTANCE_ARGS";

QString ScratchSocket(const char* prefix)
{
    return QString::fromStdString(orvend::test::MakeScratchDir(prefix)) + "/instance";
}

struct ChildRun {
    int exitCode = -1;
    bool finished = false;
    qint64 elapsedMs = 0;
};

// Runs the hand-over child in `workingFolder` while this process keeps its event loop turning.
ChildRun RunHandOverChild(const QString& server, const QStringList& arguments, const QString& workingFolder)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildServer, server);
    environment.insert(kChildArguments, arguments.join(u'\n'));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(workingFolder);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SingleInstanceChild.HandOverFromEnvironment")});
    loop.exec();
    ChildRun run;
    run.elapsedMs = clock.elapsed();
    run.finished = child.state() == QProcess::NotRunning;
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
    }
    run.exitCode = child.exitCode();
    return run;
}
}  // namespace

// The second copy; does nothing unless the parent test started it with its environment.
TEST(SingleInstanceChild, HandOverFromEnvironment)
{
    const QString server = qEnvironmentVariable(kChildServer);
    if (server.isEmpty())
        GTEST_SKIP() << "runs only as the child of SingleInstanceTest";
    QStringList arguments{QCoreApplication::applicationFilePath()};
    const QString extra = qEnvironmentVariable(kChildArguments);
    if (!extra.isEmpty())
        arguments += extra.split(u'\n');
    CSingleInstance instance(server);
    EXPECT_TRUE(instance.TryHandOver(arguments));
    EXPECT_TRUE(instance.AnotherInstanceFound());
}

TEST(SingleInstanceTest, SecondProcessHandsOverEveryPathAndEnds)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_TRUE(running.Listen());
    QStringList received;
    QObject::connect(&running, &CSingleInstance::CommandLineReceived, [&](const QString& text) { received << text; });

    const QString folder = QString::fromStdString(orvend::test::MakeScratchDir("si-cwd-"));
    const ChildRun run = RunHandOverChild(server, {"relative.pdf", "/abs/with space.pdf", "-switch"}, folder);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0, run.exitCode);
    ASSERT_EQ(1, received.size());
    const QString expected = QCoreApplication::applicationFilePath() + "|" + QDir(folder).filePath("relative.pdf") +
        "|/abs/with space.pdf|-switch|";
    EXPECT_EQ(expected, received[0]);
    EXPECT_EQ((QStringList{QDir(folder).filePath("relative.pdf"), "/abs/with space.pdf"}),
              CSingleInstance::ParseHandOverPaths(received[0]));
}

TEST(SingleInstanceTest, StartWithoutArgumentsHandsOverOnlyTheProgram)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_TRUE(running.Listen());
    QStringList received;
    QObject::connect(&running, &CSingleInstance::CommandLineReceived, [&](const QString& text) { received << text; });
    const ChildRun run = RunHandOverChild(server, {}, QDir::tempPath());
    EXPECT_EQ(0, run.exitCode);
    ASSERT_EQ(1, received.size());
    EXPECT_TRUE(CSingleInstance::ParseHandOverPaths(received[0]).isEmpty());
}

TEST(SingleInstanceTest, NobodyListeningMeansThisCopyRuns)
{
    CSingleInstance first(ScratchSocket("si-"));
    EXPECT_FALSE(first.TryHandOver({"/usr/bin/orvendpdf", "/tmp/a.pdf"}, 500));
    EXPECT_FALSE(first.AnotherInstanceFound());
    EXPECT_TRUE(first.Listen());
}

TEST(SingleInstanceTest, SecondListenerIsRefusedWhileTheFirstRuns)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance first(server);
    ASSERT_TRUE(first.Listen());
    CSingleInstance second(server);
    EXPECT_FALSE(second.Listen());
    EXPECT_TRUE(first.IsListening());
}

TEST(SingleInstanceTest, SocketLeftByACrashedCopyIsReplaced)
{
    const QString server = ScratchSocket("si-");
    // What a crash leaves: a bound socket file with nobody behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = server.toLocal8Bit();
    ASSERT_LT(path.size(), static_cast<qsizetype>(sizeof(address.sun_path)));
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(server));

    CSingleInstance restarted(server);
    EXPECT_TRUE(restarted.Listen());
}

TEST(SingleInstanceTest, SocketIsForThisUserOnly)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_TRUE(running.Listen());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::Permissions(), QFileInfo(server).permissions() & others);
}

TEST(SingleInstanceTest, DefaultNameIsPrivateToTheUser)
{
    const QString name = CSingleInstance::DefaultServerName();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        EXPECT_TRUE(name.startsWith(runtime)) << name.toStdString();
    else
        EXPECT_TRUE(name.endsWith(QString::number(getuid()))) << name.toStdString();
}

struct ParseCase {
    const char* text;
    QStringList paths;
};

class SingleInstanceParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(SingleInstanceParseTest, PathsOfTheText)
{
    EXPECT_EQ(GetParam().paths, CSingleInstance::ParseHandOverPaths(QString::fromUtf8(GetParam().text)));
}

INSTANTIATE_TEST_SUITE_P(Texts, SingleInstanceParseTest,
                         testing::Values(ParseCase{"", {}}, ParseCase{"/bin/orvendpdf|", {}},
                                         ParseCase{"/bin/orvendpdf|/d/a.pdf|", {"/d/a.pdf"}},
                                         ParseCase{"/bin/orvendpdf|/d/a b.pdf|", {"/d/a b.pdf"}},
                                         ParseCase{"/bin/orvendpdf|/d/a.pdf|/d/b.pdf|", {"/d/a.pdf", "/d/b.pdf"}},
                                         ParseCase{"/bin/orvendpdf|-register|", {}},
                                         ParseCase{"/bin/orvendpdf|-x|/d/a.pdf|", {"/d/a.pdf"}}));
