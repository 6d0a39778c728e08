// Single instance with real processes: this test program starts itself again as the second copy.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "services/SingleInstance.h"
#include "common/WaitFor.h"
#include "services/SingleInstanceHold.h"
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

// ---- A copy in a real second process, in the role the parent test gives it ----
//
// ORVEND_SI_ROLE=start: waits until ORVEND_SI_START_AT (ms since the epoch) when given, then
// Start() with ORVEND_SI_ARGS (one a line) and ORVEND_SI_PATIENCE, and prints "SI:RESULT <n>".
// As the running copy it then stops for ORVEND_SI_BUSY_MS without turning its event loop (a
// copy busy starting up), ends at once without cleaning up when ORVEND_SI_CRASH is set, and
// otherwise waits for ORVEND_SI_RECEIVE hand-overs, printing each as "SI:GOT <args, tab-joined>".
const char* kRole = "ORVEND_SI_ROLE";

QString ResultText(CSingleInstance::EStart result)
{
    return QStringLiteral("RESULT %1").arg(static_cast<int>(result));
}

void Report(const QString& line)
{
    std::printf("SI:%s\n", qPrintable(line));
    std::fflush(stdout);
}

}  // namespace

TEST(SingleInstanceChild, PlaysItsRole)
{
    if (qEnvironmentVariable(kRole) != QLatin1String("start"))
        GTEST_SKIP() << "runs only as a child of SingleInstanceTest";
    const qint64 startAt = qEnvironmentVariable("ORVEND_SI_START_AT").toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::usleep(200);
    QStringList arguments{QCoreApplication::applicationFilePath()};
    if (!qEnvironmentVariable("ORVEND_SI_ARGS").isEmpty())
        arguments += qEnvironmentVariable("ORVEND_SI_ARGS").split(u'\n');
    const int patience = qEnvironmentVariableIntValue("ORVEND_SI_PATIENCE");
    CSingleInstance instance(qEnvironmentVariable(kChildServer));
    QStringList received;
    QObject::connect(&instance, &CSingleInstance::ArgumentsReceived, [&](const QStringList& got) {
        received << got.join(u'\t');
        Report(QStringLiteral("GOT ") + got.join(u'\t'));
    });
    const auto result = instance.Start(arguments, patience > 0 ? patience : CSingleInstance::kDefaultPatienceMs);
    Report(QStringLiteral("RESULT %1").arg(static_cast<int>(result)));
    if (result != CSingleInstance::EStart::Primary)
        return;
    if (qEnvironmentVariableIsSet("ORVEND_SI_CRASH"))
        std::_Exit(3);
    QThread::msleep(static_cast<unsigned long>(qEnvironmentVariableIntValue("ORVEND_SI_BUSY_MS")));
    const int wanted = qEnvironmentVariableIntValue("ORVEND_SI_RECEIVE");
    QElapsedTimer clock;
    clock.start();
    while (received.size() < wanted && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

namespace {
// A child copy in the role above.
class RoleChild {
public:
    RoleChild(const QString& server, const QStringList& arguments, const QStringList& environment)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRole, "start");
        env.insert(kChildServer, server);
        env.insert("ORVEND_SI_ARGS", arguments.join(u'\n'));
        for (const QString& entry : environment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=SingleInstanceChild.PlaysItsRole")});
    }
    ~RoleChild()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits for the first report that begins with `report`; null when none came.
    QString WaitFor(const QString& report, int timeoutMs = int(orvend::test::ScaledBound(orvend::test::kHangBound).count()))
    {
        QElapsedTimer clock;
        clock.start();
        do {
            while (m_process.canReadLine()) {
                m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
                if (m_lines.last().startsWith(QStringLiteral("SI:") + report))
                    return m_lines.last().mid(3);
            }
        } while (clock.elapsed() < timeoutMs &&
                 (m_process.waitForReadyRead(200) || m_process.state() != QProcess::NotRunning));
        return QString();
    }
    // Waits for the end with this process's event loop turning (a copy running here answers).
    bool Finish(int timeoutMs = 60000)
    {
        if (m_process.state() != QProcess::NotRunning) {
            QEventLoop loop;
            QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
        return m_process.state() == QProcess::NotRunning;
    }
    QStringList Reports() const { return m_lines.filter(QRegularExpression(QStringLiteral("^SI:"))); }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    QStringList m_lines;
};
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
    EXPECT_EQ(CSingleInstance::EStart::HandedOver, instance.Start(arguments));
    EXPECT_TRUE(instance.AnotherInstanceFound());
    EXPECT_FALSE(instance.IsListening());
}

namespace {
// Turns this process's event loop until `received` holds `count` hand-overs.
void WaitForDeliveries(const QList<QStringList>& received, qsizetype count)
{
    EXPECT_TRUE(orvend::test::WaitFor([&] { return received.size() >= count; }, "the hand-overs delivered"));
}
}  // namespace

TEST(SingleInstanceTest, SecondProcessHandsOverEveryPathAndEnds)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_EQ(CSingleInstance::EStart::Primary, running.Start({QCoreApplication::applicationFilePath()}));
    QList<QStringList> received;
    QObject::connect(&running, &CSingleInstance::ArgumentsReceived,
                     [&](const QStringList& arguments) { received << arguments; });

    const QString folder = QString::fromStdString(orvend::test::MakeScratchDir("si-cwd-"));
    const ChildRun run = RunHandOverChild(server, {"relative.pdf", "/abs/with space.pdf", "-switch"}, folder);
    WaitForDeliveries(received, 1);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0, run.exitCode);
    ASSERT_EQ(1, received.size());
    const QString relative = QDir(folder).filePath("relative.pdf");
    EXPECT_EQ(QStringList({QCoreApplication::applicationFilePath(), relative, "/abs/with space.pdf", "-switch"}),
              received[0]);
    EXPECT_EQ(QStringList({relative, "/abs/with space.pdf"}), CSingleInstance::DocumentPaths(received[0]));
}

TEST(SingleInstanceTest, StartWithoutArgumentsHandsOverOnlyTheProgram)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_EQ(CSingleInstance::EStart::Primary, running.Start({QCoreApplication::applicationFilePath()}));
    QList<QStringList> received;
    QObject::connect(&running, &CSingleInstance::ArgumentsReceived,
                     [&](const QStringList& arguments) { received << arguments; });
    const ChildRun run = RunHandOverChild(server, {}, QDir::tempPath());
    WaitForDeliveries(received, 1);
    EXPECT_EQ(0, run.exitCode);
    ASSERT_EQ(1, received.size());
    EXPECT_EQ(QStringList({QCoreApplication::applicationFilePath()}), received[0]);
    EXPECT_TRUE(CSingleInstance::DocumentPaths(received[0]).isEmpty());
}

TEST(SingleInstanceTest, NobodyListeningMeansThisCopyRuns)
{
    CSingleInstance first(ScratchSocket("si-"));
    EXPECT_EQ(CSingleInstance::EStart::Primary, first.Start({"/usr/bin/orvendpdf", "/tmp/a.pdf"}, 500));
    EXPECT_FALSE(first.AnotherInstanceFound());
    EXPECT_TRUE(first.IsListening());
}

// The second copy lives in this process too, so the first cannot answer it: it is refused
// without ever listening.
TEST(SingleInstanceTest, SecondListenerIsRefusedWhileTheFirstRuns)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance first(server);
    ASSERT_EQ(CSingleInstance::EStart::Primary, first.Start({"/usr/bin/orvendpdf"}));
    CSingleInstance second(server);
    EXPECT_EQ(CSingleInstance::EStart::NotHandedOver, second.Start({"/usr/bin/orvendpdf"}, 500));
    EXPECT_TRUE(second.AnotherInstanceFound());
    EXPECT_FALSE(second.IsListening());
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
    EXPECT_EQ(CSingleInstance::EStart::Primary, restarted.Start({"/usr/bin/orvendpdf"}, 500));
    EXPECT_TRUE(restarted.IsListening());
}

TEST(SingleInstanceTest, SocketIsForThisUserOnly)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_EQ(CSingleInstance::EStart::Primary, running.Start({"/usr/bin/orvendpdf"}));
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
        EXPECT_TRUE(name.contains(QString::number(getuid()))) << name.toStdString();
}

// Each display has its running copy: the screen of one display is the same display, another host
// or number is another.
TEST(SingleInstanceTest, TheNameFollowsTheDisplay)
{
    const QByteArray savedX = qgetenv("DISPLAY");
    const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
    const struct {
        const char* wayland;
        const char* x;
        const char* key;
    } cases[] = {
        {"", ":0", "x11-0"},
        {"", ":0.1", "x11-0"},
        {"", "unix:0", "x11-0"},
        {"", ":1", "x11-1"},
        {"", "localhost:10.0", "x11-localhost-10"},
        {"wayland-0", ":0", "wayland-wayland-0"},
        {"/run/user/1000/wayland-1", "", "wayland-_run_user_1000_wayland-1"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        qputenv("WAYLAND_DISPLAY", c.wayland);
        qputenv("DISPLAY", c.x);
        EXPECT_EQ(CSingleInstance::DisplayKey(), QString::fromLatin1(c.key)) << c.wayland << " " << c.x;
        const QString name = CSingleInstance::DefaultServerName();
        EXPECT_TRUE(*c.key ? name.endsWith(QStringLiteral("-") + QString::fromLatin1(c.key)) : name.endsWith(QStringLiteral("orvendpdf-instance")))
            << name.toStdString();
    }
    qputenv("DISPLAY", "averyveryveryveryverylonghostname.example.org:12");
    EXPECT_EQ(CSingleInstance::DisplayKey().size(), 24);
    savedX.isNull() ? qunsetenv("DISPLAY") : qputenv("DISPLAY", savedX);
    savedWayland.isNull() ? qunsetenv("WAYLAND_DISPLAY") : qputenv("WAYLAND_DISPLAY", savedWayland);
}

struct PathsCase {
    QStringList arguments;
    QStringList paths;
};

class SingleInstancePathsTest : public testing::TestWithParam<PathsCase> {};

TEST_P(SingleInstancePathsTest, DocumentsOfTheArguments)
{
    EXPECT_EQ(GetParam().paths, CSingleInstance::DocumentPaths(GetParam().arguments));
}

INSTANTIATE_TEST_SUITE_P(Arguments, SingleInstancePathsTest,
                         testing::Values(PathsCase{{}, {}}, PathsCase{{"/bin/orvendpdf"}, {}},
                                         PathsCase{{"/bin/orvendpdf", "/d/a.pdf"}, {"/d/a.pdf"}},
                                         PathsCase{{"/bin/orvendpdf", "/d/a b.pdf"}, {"/d/a b.pdf"}},
                                         PathsCase{{"/bin/orvendpdf", "/d/a.pdf", "/d/b.pdf"},
                                                   {"/d/a.pdf", "/d/b.pdf"}},
                                         PathsCase{{"/bin/orvendpdf", "-register"}, {}},
                                         PathsCase{{"/bin/orvendpdf", "-x", "", "/d/a.pdf"}, {"/d/a.pdf"}},
                                         // The program path is never a document, whatever it looks like.
                                         PathsCase{{"/d/first.pdf", "/d/a|b.pdf"}, {"/d/a|b.pdf"}}));

// ---- Receiving: answered at once, delivered later, one at a time ----

// The handler of a hand-over shows a modal prompt (here: an event loop of its own, as a dialog
// runs). The later start has its answer before the prompt closes, and a second hand-over that
// arrives meanwhile waits until the first handler has returned.
TEST(SingleInstanceTest, HandOverIsAnsweredAtOnceAndNeverDeliveredInsideAPrompt)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_EQ(CSingleInstance::EStart::Primary, running.Start({QCoreApplication::applicationFilePath()}));

    std::unique_ptr<RoleChild> second;
    QStringList delivered;
    int depth = 0, deepest = 0;
    bool firstEndedInPrompt = false, secondEndedInPrompt = false;
    std::unique_ptr<RoleChild> first;
    QObject::connect(&running, &CSingleInstance::ArgumentsReceived, [&](const QStringList& arguments) {
        deepest = std::max(deepest, ++depth);
        delivered << CSingleInstance::DocumentPaths(arguments).join(u',');
        if (delivered.size() == 1) {
            second = std::make_unique<RoleChild>(server, QStringList{"/d/b.pdf"}, QStringList{});
            QEventLoop prompt;
            QObject::connect(&second->Process(), &QProcess::finished, &prompt, [&] {
                QTimer::singleShot(300, &prompt, &QEventLoop::quit);  // the prompt stays a little longer
            });
            QTimer::singleShot(20000, &prompt, &QEventLoop::quit);
            prompt.exec();
            firstEndedInPrompt = first->Process().state() == QProcess::NotRunning;
            secondEndedInPrompt = second->Process().state() == QProcess::NotRunning;
        }
        --depth;
    });
    first = std::make_unique<RoleChild>(server, QStringList{"/d/a.pdf"}, QStringList{});
    EXPECT_TRUE(orvend::test::WaitFor([&] { return delivered.size() >= 2; }, "the hand-overs delivered"));

    EXPECT_EQ(QStringList({"/d/a.pdf", "/d/b.pdf"}), delivered);
    EXPECT_EQ(1, deepest);
    EXPECT_TRUE(firstEndedInPrompt);
    EXPECT_TRUE(secondEndedInPrompt);
    ASSERT_TRUE(first->Finish());
    ASSERT_TRUE(second->Finish());
    EXPECT_EQ(0, first->Process().exitCode());
    EXPECT_EQ(QStringList({"SI:" + ResultText(CSingleInstance::EStart::HandedOver)}), first->Reports());
    EXPECT_EQ(QStringList({"SI:" + ResultText(CSingleInstance::EStart::HandedOver)}), second->Reports());
}

// A prompt left open longer than a connection may take (5 s): the connection is long gone when
// the prompt closes, and the running copy goes on receiving.
TEST(SingleInstanceTest, PromptOpenPastTheReceiveTimeoutIsSurvived)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_EQ(CSingleInstance::EStart::Primary, running.Start({QCoreApplication::applicationFilePath()}));
    QStringList delivered;
    bool senderEndedInPrompt = false;
    std::unique_ptr<RoleChild> sender;
    QObject::connect(&running, &CSingleInstance::ArgumentsReceived, [&](const QStringList& arguments) {
        delivered << CSingleInstance::DocumentPaths(arguments);
        if (delivered.size() > 1)
            return;
        QEventLoop prompt;
        QTimer::singleShot(6000, &prompt, &QEventLoop::quit);
        prompt.exec();
        senderEndedInPrompt = sender->Process().state() == QProcess::NotRunning;
    });
    sender = std::make_unique<RoleChild>(server, QStringList{"/d/encrypted.pdf"}, QStringList{});
    EXPECT_TRUE(orvend::test::WaitFor([&] { return !delivered.isEmpty(); }, "the hand-overs delivered"));
    ASSERT_EQ(QStringList({"/d/encrypted.pdf"}), delivered);
    EXPECT_TRUE(senderEndedInPrompt);
    EXPECT_EQ(ResultText(CSingleInstance::EStart::HandedOver), sender->WaitFor("RESULT"));

    RoleChild next(server, {"/d/next.pdf"}, {});
    ASSERT_TRUE(next.Finish());
    EXPECT_TRUE(orvend::test::WaitFor([&] { return delivered.size() >= 2; }, "the hand-overs delivered"));
    EXPECT_EQ(QStringList({"/d/encrypted.pdf", "/d/next.pdf"}), delivered);
}

// Long work that pumps events (a save behind its progress window) holds hand-overs back.
TEST(SingleInstanceTest, HeldHandOversWaitForTheRelease)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_EQ(CSingleInstance::EStart::Primary, running.Start({QCoreApplication::applicationFilePath()}));
    QStringList delivered;
    QObject::connect(&running, &CSingleInstance::ArgumentsReceived,
                     [&](const QStringList& arguments) { delivered << CSingleInstance::DocumentPaths(arguments); });

    running.Hold();
    auto scope = std::make_unique<CSingleInstanceHold>(&running);
    RoleChild sender(server, {"/d/held.pdf"}, {});
    QEventLoop work;  // the long work's own event loop
    QObject::connect(&sender.Process(), &QProcess::finished, &work, &QEventLoop::quit);
    QTimer::singleShot(20000, &work, &QEventLoop::quit);
    work.exec();
    ASSERT_TRUE(sender.Finish());
    EXPECT_EQ(0, sender.Process().exitCode());  // answered although held
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.isEmpty());

    scope.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.isEmpty());  // still held once
    running.Release();
    EXPECT_TRUE(delivered.isEmpty());  // never from inside Release: from the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringList({"/d/held.pdf"}), delivered);
    EXPECT_FALSE(running.IsHeld());
}

TEST(SingleInstanceTest, HoldScopeOutlivingItsInstanceIsHarmless)
{
    {
        CSingleInstanceHold none(nullptr);
    }
    auto instance = std::make_unique<CSingleInstance>(ScratchSocket("si-"));
    CSingleInstanceHold hold(instance.get());
    EXPECT_TRUE(instance->IsHeld());
    instance.reset();  // the scope ends later without touching it
}

TEST(SingleInstanceTest, ArgumentsArriveAsAListEvenWithBarsInNames)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_EQ(CSingleInstance::EStart::Primary, running.Start({QCoreApplication::applicationFilePath()}));
    QList<QStringList> received;
    QObject::connect(&running, &CSingleInstance::ArgumentsReceived,
                     [&](const QStringList& arguments) { received << arguments; });

    RoleChild sender(server, {"/d/a|b.pdf", "-x", "relative name.pdf", "/d/\xE4\xB8\xAD.pdf"}, {});
    ASSERT_TRUE(sender.Finish());
    EXPECT_TRUE(orvend::test::WaitFor([&] { return !received.isEmpty(); }, "the hand-overs delivered"));
    ASSERT_EQ(1, received.size());
    const QString relative = QDir::current().filePath("relative name.pdf");  // the child works where we do
    EXPECT_EQ(QStringList({QCoreApplication::applicationFilePath(), "/d/a|b.pdf", "-x", relative,
                           QString::fromUtf8("/d/\xE4\xB8\xAD.pdf")}),
              received[0]);
    EXPECT_EQ(QStringList({"/d/a|b.pdf", relative, QString::fromUtf8("/d/\xE4\xB8\xAD.pdf")}),
              CSingleInstance::DocumentPaths(received[0]));
}

TEST(SingleInstanceTest, OverlongFramesAreRefusedOnBothSides)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_EQ(CSingleInstance::EStart::Primary, running.Start({QCoreApplication::applicationFilePath()}));
    int deliveries = 0;
    QObject::connect(&running, &CSingleInstance::ArgumentsReceived, [&] { ++deliveries; });

    // A peer that announces more than the bound is cut off without an answer.
    QLocalSocket peer;
    peer.connectToServer(server);
    ASSERT_TRUE(peer.waitForConnected(2000));
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(CSingleInstance::kMaxHandOverBytes + 1, header.data());
    peer.write(header);
    peer.flush();
    EXPECT_TRUE(orvend::test::WaitFor(
        [&] {
            peer.waitForReadyRead(10);
            return peer.state() != QLocalSocket::ConnectedState;
        },
        "the peer cut off"));
    EXPECT_NE(QLocalSocket::ConnectedState, peer.state());
    EXPECT_EQ(0, peer.bytesAvailable());

    // A later start with a command line over the bound does not send it, and does not run.
    CSingleInstance later(server);
    const QString huge = "/d/" + QString(CSingleInstance::kMaxHandOverBytes, u'x');
    EXPECT_EQ(CSingleInstance::EStart::NotHandedOver, later.Start({QCoreApplication::applicationFilePath(), huge}));
    EXPECT_TRUE(later.AnotherInstanceFound());
    EXPECT_FALSE(later.IsListening());
    QCoreApplication::processEvents();
    EXPECT_EQ(0, deliveries);
    EXPECT_TRUE(running.IsListening());
}

// The bound holds for a whole frame too, not only for a peer that stops after announcing one: a
// complete frame over the bound is neither answered nor delivered. A later start with such a
// command line does not even connect.
TEST(SingleInstanceTest, ACompleteFrameOverTheBoundIsNeitherTakenNorSent)
{
    const QString server = ScratchSocket("si-");
    CSingleInstance running(server);
    ASSERT_EQ(CSingleInstance::EStart::Primary, running.Start({QCoreApplication::applicationFilePath()}));
    int deliveries = 0;
    QObject::connect(&running, &CSingleInstance::ArgumentsReceived, [&] { ++deliveries; });

    const QByteArray payload = "/d/" + QByteArray(CSingleInstance::kMaxHandOverBytes, 'x') + '\0';
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), header.data());
    QLocalSocket peer;
    peer.connectToServer(server);
    ASSERT_TRUE(peer.waitForConnected(2000));
    peer.write(header + payload);
    EXPECT_TRUE(orvend::test::WaitFor(
        [&] {
            if (peer.bytesToWrite() > 0)
                peer.waitForBytesWritten(10);
            else
                peer.waitForReadyRead(10);
            return peer.state() != QLocalSocket::ConnectedState;
        },
        "the peer's connection ended"));
    EXPECT_NE(QLocalSocket::ConnectedState, peer.state());
    EXPECT_EQ(0, peer.bytesAvailable()) << "no answer for a frame over the bound";
    QCoreApplication::processEvents();
    EXPECT_EQ(0, deliveries);

    // A listener of the test's own in the running copy's place (which keeps its lock) counts what
    // reaches the socket.
    ASSERT_TRUE(QLocalServer::removeServer(server));
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(server));
    int connections = 0;
    QObject::connect(&listener, &QLocalServer::newConnection, [&] { ++connections; });
    CSingleInstance later(server);
    const QString huge = "/d/" + QString(CSingleInstance::kMaxHandOverBytes, u'x');
    EXPECT_EQ(CSingleInstance::EStart::NotHandedOver,
              later.Start({QCoreApplication::applicationFilePath(), huge}, 3000));
    QCoreApplication::processEvents();
    EXPECT_EQ(0, connections) << "the later start sent what the running copy would refuse";
    EXPECT_EQ(0, deliveries);
}

// ---- A later start never becomes a second copy while the first is alive ----

// The running copy is still starting up (its event loop does not turn for four seconds): the
// later start waits for it instead of giving up and opening a second window.
TEST(SingleInstanceTest, BusyRunningCopyIsWaitedFor)
{
    const QString server = ScratchSocket("si-");
    RoleChild first(server, {}, {"ORVEND_SI_BUSY_MS=4000", "ORVEND_SI_RECEIVE=1"});
    ASSERT_EQ(ResultText(CSingleInstance::EStart::Primary), first.WaitFor("RESULT"));

    CSingleInstance later(server);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(CSingleInstance::EStart::HandedOver,
              later.Start({QCoreApplication::applicationFilePath(), "/d/late.pdf"}));
    EXPECT_GE(clock.elapsed(), 3000);
    EXPECT_FALSE(later.IsListening());
    EXPECT_EQ("GOT " + QCoreApplication::applicationFilePath() + "\t/d/late.pdf", first.WaitFor("GOT "));
}

// A copy that is alive but never answers keeps the later start from running; once it has ended,
// the next start takes over.
TEST(SingleInstanceTest, OnlyAnEndedCopyIsReplaced)
{
    const QString server = ScratchSocket("si-");
    auto first = std::make_unique<RoleChild>(server, QStringList{}, QStringList{"ORVEND_SI_BUSY_MS=120000"});
    ASSERT_EQ(ResultText(CSingleInstance::EStart::Primary), first->WaitFor("RESULT"));

    CSingleInstance later(server);
    EXPECT_EQ(CSingleInstance::EStart::NotHandedOver, later.Start({QCoreApplication::applicationFilePath()}, 1500));
    EXPECT_TRUE(later.AnotherInstanceFound());
    EXPECT_FALSE(later.IsListening());

    first.reset();  // killed
    EXPECT_EQ(CSingleInstance::EStart::Primary, later.Start({QCoreApplication::applicationFilePath()}, 1500));
    EXPECT_TRUE(later.IsListening());
}

// A copy that crashed right after claiming leaves its socket file and lock file behind.
TEST(SingleInstanceTest, CrashedCopyIsReplaced)
{
    const QString server = ScratchSocket("si-");
    RoleChild crashed(server, {}, {"ORVEND_SI_CRASH=1"});
    ASSERT_TRUE(crashed.Finish());
    ASSERT_EQ(3, crashed.Process().exitCode());
    ASSERT_TRUE(QFileInfo::exists(server));

    // A patience far beyond the bound that catches hangs: the start finds nobody behind the
    // socket and takes over at once, it does not wait its patience out.
    CSingleInstance restarted(server);
    const auto hang = orvend::test::ScaledBound(orvend::test::kHangBound);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(CSingleInstance::EStart::Primary,
              restarted.Start({QCoreApplication::applicationFilePath()}, int(10 * hang.count())));
    EXPECT_LT(clock.elapsed(), hang.count());
}

// Pairs of copies started at the same moment: in every pair exactly one runs and the other
// hands its command line to it.
TEST(SingleInstanceTest, SimultaneousStartsGiveOneRunningCopy)
{
    constexpr int kPairs = 10;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 1500;
        const QString at = QStringLiteral("ORVEND_SI_START_AT=%1").arg(startAt);
        std::vector<QString> servers;
        std::vector<std::unique_ptr<RoleChild>> children;
        for (int pair = 0; pair < kPairs; ++pair) {
            servers.push_back(ScratchSocket("si-race-"));
            for (int side = 0; side < 2; ++side) {
                const QString path = QStringLiteral("/race/%1/%2/%3.pdf").arg(round).arg(pair).arg(side);
                children.push_back(
                    std::make_unique<RoleChild>(servers.back(), QStringList{path},
                                                QStringList{at, "ORVEND_SI_RECEIVE=1", "ORVEND_SI_PATIENCE=30000"}));
            }
        }
        for (auto& child : children)
            ASSERT_TRUE(child->Finish());
        for (int pair = 0; pair < kPairs; ++pair) {
            const QStringList a = children[2 * pair]->Reports(), b = children[2 * pair + 1]->Reports();
            const QString primary = "SI:" + ResultText(CSingleInstance::EStart::Primary);
            const QString handed = "SI:" + ResultText(CSingleInstance::EStart::HandedOver);
            const bool aRuns = a.contains(primary);
            EXPECT_NE(aRuns, b.contains(primary)) << "round " << round << " pair " << pair << ": "
                                                  << a.join(' ').toStdString() << " / " << b.join(' ').toStdString();
            EXPECT_TRUE((aRuns ? b : a).contains(handed)) << "round " << round << " pair " << pair;
            const QString otherPath = QStringLiteral("/race/%1/%2/%3.pdf").arg(round).arg(pair).arg(aRuns ? 1 : 0);
            EXPECT_TRUE((aRuns ? a : b).filter("SI:GOT ").join(' ').endsWith("\t" + otherPath))
                << "round " << round << " pair " << pair;
        }
    }
}
