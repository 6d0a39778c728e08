// The real program registered from a shell with no window system at all (a login over ssh, an
// installer's script): it must not need a display to do it.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(RegisterSwitch, TheRealProgramRegistersWithoutAnyDisplay)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));

    const QString programPath = QStringLiteral(ORVEND_BINARY_DIR "/orvendpdf");
    for (const char* switchText : {"-register", "/RegServer"}) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(programPath, {QString::fromLatin1(switchText)});
        ASSERT_TRUE(program.waitForFinished(60000)) << switchText;
        EXPECT_EQ(QProcess::NormalExit, program.exitStatus())
            << switchText << ": " << program.readAllStandardError().toStdString();
        EXPECT_EQ(0, program.exitCode()) << switchText << ": " << program.readAllStandardError().toStdString();
        QFile entry(home.filePath(QStringLiteral("data/applications/orvendpdf.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << switchText;
        const QString exec = QStringLiteral("\nExec=\"%1\" %f\n").arg(QFileInfo(programPath).canonicalFilePath());
        EXPECT_TRUE(QString::fromUtf8(entry.readAll()).contains(exec)) << switchText;
        EXPECT_TRUE(QFile::remove(entry.fileName()));
    }
}

}  // namespace
