#include "common/OnScreen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace orvend::test {

bool HandedToAScreen()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return false;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("%1.%2").arg(QString::fromUtf8(info->test_suite_name()),
                                                      QString::fromUtf8(info->name()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("bash"), {QStringLiteral(ORVEND_SOURCE_DIR "/tests/scripts/on-screen.sh"),
                                         QCoreApplication::applicationFilePath(),
                                         QStringLiteral("--gtest_filter=") + name});
    const bool ended = child.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Neither these checks nor the child's output they show may carry Google Test's skip mark:
    // CTest reads a test whose output has it as skipped, and a failure here would pass unseen.
    const QString skipMark = QStringLiteral("[  SKIPPED ]");
    const std::string shown = QString(output).replace(skipMark, QStringLiteral("[  skipped ]")).toStdString();
    EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "on a screen, " << name.toStdString() << " failed:\n" << shown;
    // A child that ran nothing, or skipped the test, exits with 0 too.
    const bool ranToItsEnd =
        output.contains(QStringLiteral("[       OK ] ") + name) && !output.contains(skipMark + u' ' + name);
    EXPECT_TRUE(ranToItsEnd) << "on a screen, " << name.toStdString() << " did not run to its end:\n" << shown;
    return true;
}

}  // namespace orvend::test
