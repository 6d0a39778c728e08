// File-type registration writes a desktop entry and the PDF default in the test's own home
// (the test main points XDG_DATA_HOME and XDG_CONFIG_HOME at a temporary folder).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "services/FileTypeRegistration.h"
#include "common/ChildEntry.h"
#include "common/TestEnvironment.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>

namespace {
QString ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteFile(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The child processes below start without any QApplication and without a display.
const bool kRegisterEntry = orvend::test::RegisterChildEntry(
    "register-switches", [](int argc, char** argv) { return RunRegisterSwitches(argc, argv); });
// What the register switches must not need: a GUI application object aborts here.
const bool kGuiEntry = orvend::test::RegisterChildEntry("gui-application", [](int argc, char** argv) {
    QGuiApplication app(argc, argv);
    return 0;
});

struct HeadlessRun {
    bool crashed = true;
    int exitCode = -1;
};

// Runs a child entry with no display of any kind and the given XDG folders.
HeadlessRun RunHeadless(const char* entry, const QStringList& arguments, const QString& dataHome,
                        const QString& configHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(variable);
    env.insert(orvend::test::kChildEntryVariable, entry);
    env.insert("XDG_DATA_HOME", dataHome);
    env.insert("XDG_CONFIG_HOME", configHome);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), arguments);  // its complaints stay unread
    HeadlessRun run;
    if (!child.waitForFinished(60000))
        return run;
    run.crashed = child.exitStatus() != QProcess::NormalExit;
    run.exitCode = child.exitCode();
    return run;
}

class FileTypeRegistrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_desktopFile =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications/orvendpdf.desktop";
        m_mimeApps = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list";
        QFile::remove(m_desktopFile);
        QFile::remove(m_mimeApps);
        // A program path with a blank, like an installation under "My Programs".
        const QString folder = QString::fromStdString(orvend::test::MakeScratchDir("reg-")) + "/My Programs";
        m_program = folder + "/orvendpdf";
        WriteFile(m_program, "#!/bin/sh\n");
    }

    QString m_desktopFile, m_mimeApps, m_program;
};
}  // namespace

TEST_F(FileTypeRegistrationTest, WritesTheEntryAndThePdfDefault)
{
    ASSERT_EQ(1, RegisterDocumentType("OrvendPDF.document", ".pdf", m_program));
    const QString entry = ReadFile(m_desktopFile);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"" + m_program + "\" %f\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nMimeType=application/pdf;\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_EQ("[Default Applications]\napplication/pdf=orvendpdf.desktop\n", ReadFile(m_mimeApps));
}

TEST_F(FileTypeRegistrationTest, KeepsEveryOtherLineOfAnExistingList)
{
    const QString before = "# kept comment\n"
                           "[Added Associations]\n"
                           "application/pdf=evince.desktop;\n"
                           "\n"
                           "[Default Applications]\n"
                           "text/plain=gedit.desktop\n"
                           "application/pdf=evince.desktop\n"
                           "image/png=eog.desktop\n"
                           "\n"
                           "[Removed Associations]\n"
                           "text/html=firefox.desktop\n";
    WriteFile(m_mimeApps, before);
    ASSERT_EQ(1, RegisterDocumentType("OrvendPDF.document", ".pdf", m_program));
    QString expected = before;
    expected.replace("application/pdf=evince.desktop\nimage", "application/pdf=orvendpdf.desktop\nimage");
    EXPECT_EQ(expected, ReadFile(m_mimeApps));
}

TEST_F(FileTypeRegistrationTest, RegisteringAgainChangesNothing)
{
    WriteFile(m_mimeApps, "[Default Applications]\ntext/plain=gedit.desktop\n\n[Other]\na=b\n");
    ASSERT_EQ(1, RegisterDocumentType("OrvendPDF.document", ".pdf", m_program));
    const QString entry = ReadFile(m_desktopFile), list = ReadFile(m_mimeApps);
    EXPECT_EQ("[Default Applications]\ntext/plain=gedit.desktop\napplication/pdf=orvendpdf.desktop\n\n[Other]\na=b\n",
              list);
    ASSERT_EQ(1, RegisterDocumentType("OrvendPDF.document", ".pdf", m_program));
    EXPECT_EQ(entry, ReadFile(m_desktopFile));
    EXPECT_EQ(list, ReadFile(m_mimeApps));
}

TEST_F(FileTypeRegistrationTest, RefusedArgumentsWriteNothing)
{
    EXPECT_EQ(0, RegisterDocumentType("OrvendPDF.document", ".pdf", m_program + ".missing"));
    EXPECT_EQ(0, RegisterDocumentType("", ".pdf", m_program));
    EXPECT_EQ(0, RegisterDocumentType("OrvendPDF.document", "", m_program));
    EXPECT_FALSE(QFile::exists(m_desktopFile));
    EXPECT_FALSE(QFile::exists(m_mimeApps));
}

TEST_F(FileTypeRegistrationTest, NothingWritableIsAFailure)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // A data folder below a plain file can never be made.
    qputenv("XDG_DATA_HOME", (m_program + "/share").toLocal8Bit());
    const int result = RegisterDocumentType("OrvendPDF.document", ".pdf", m_program);
    qputenv("XDG_DATA_HOME", saved);
    EXPECT_EQ(0, result);
    EXPECT_FALSE(QFile::exists(m_mimeApps)) << "no default may name an entry that was not written";
}

// "-register" and the other register switches run in a process that has no display and no
// QGuiApplication: they need no window system.
TEST(RegisterSwitchesTest, RegisterWithoutAnyDisplay)
{
    ASSERT_TRUE(kRegisterEntry && kGuiEntry);
    const QString home = QString::fromStdString(orvend::test::MakeScratchDir("headless-"));
    // The environment really has no window system: a GUI application object dies in it.
    const HeadlessRun gui = RunHeadless("gui-application", {}, home + "/data", home + "/config");
    ASSERT_TRUE(gui.crashed || gui.exitCode != 0);

    for (const char* switchText : {"-register", "-REGISTER", "/RegServer"}) {
        QDir(home).removeRecursively();
        const HeadlessRun run = RunHeadless("register-switches", {switchText}, home + "/data", home + "/config");
        EXPECT_FALSE(run.crashed) << switchText;
        EXPECT_EQ(0, run.exitCode) << switchText;
        const QString entry = ReadFile(home + "/data/applications/orvendpdf.desktop");
        EXPECT_TRUE(entry.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\" %f\n")) << switchText;
        EXPECT_EQ("[Default Applications]\napplication/pdf=orvendpdf.desktop\n",
                  ReadFile(home + "/config/mimeapps.list"));
    }
    // A switch next to a file name registers too and ends the program (the file is not opened).
    QDir(home).removeRecursively();
    const HeadlessRun withFile =
        RunHeadless("register-switches", {"-Register", "/tmp/a.pdf"}, home + "/data", home + "/config");
    EXPECT_EQ(0, withFile.exitCode);
    EXPECT_TRUE(QFile::exists(home + "/data/applications/orvendpdf.desktop"));
}

TEST(RegisterSwitchesTest, FailedRegistrationEndsWithAFailureStatus)
{
    const QString home = QString::fromStdString(orvend::test::MakeScratchDir("headless-"));
    WriteFile(home + "/plain", "not a folder");
    const HeadlessRun run = RunHeadless("register-switches", {"-register"}, home + "/plain/data", home + "/config");
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(1, run.exitCode);
}

TEST(RegisterSwitchesTest, OtherCommandLinesStartTheProgram)
{
    const struct {
        std::vector<const char*> argv;
        bool registers;
    } cases[] = {
        {{"orvendpdf"}, false},
        {{"orvendpdf", "/d/a.pdf"}, false},
        {{"orvendpdf", "-registered"}, false},
        {{"orvendpdf", "register"}, false},
        {{"orvendpdf", "-"}, false},
        {{"orvendpdf", "/register"}, true},
        {{"orvendpdf", "/d/a.pdf", "-regserver"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.registers, HasRegisterSwitch(static_cast<int>(c.argv.size()), c.argv.data())) << c.argv.back();
        if (!c.registers) {
            EXPECT_EQ(-1, RunRegisterSwitches(static_cast<int>(c.argv.size()), c.argv.data()));
        }
    }
}

TEST(FileTypeRegistrationNames, DesktopIdOfTheDocumentType)
{
    EXPECT_EQ("orvendpdf.desktop", DesktopFileIdForDocumentType("OrvendPDF.document"));
    EXPECT_EQ("viewer.desktop", DesktopFileIdForDocumentType("Viewer"));
}

struct ExecCase {
    const char* path;
    const char* exec;  // as it stands in the file
};

class DesktopExecQuotingTest : public testing::TestWithParam<ExecCase> {};

TEST_P(DesktopExecQuotingTest, QuotesAndEscapes)
{
    EXPECT_EQ(QString::fromUtf8(GetParam().exec), QuoteDesktopExecProgram(QString::fromUtf8(GetParam().path)));
}

INSTANTIATE_TEST_SUITE_P(Paths, DesktopExecQuotingTest,
                         testing::Values(ExecCase{"/usr/bin/orvendpdf", R"("/usr/bin/orvendpdf")"},
                                         ExecCase{"/opt/My Apps/orvendpdf", R"("/opt/My Apps/orvendpdf")"},
                                         ExecCase{R"(/opt/a"b/x)", R"("/opt/a\\"b/x")"},
                                         ExecCase{"/opt/$HOME/x", R"("/opt/\\$HOME/x")"},
                                         ExecCase{R"(/opt/a\b/x)", R"("/opt/a\\\\b/x")"},
                                         ExecCase{"/opt/100%/x", R"("/opt/100%%/x")"}, ExecCase{"/opt/a\nb", ""}));
