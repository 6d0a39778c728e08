// main() of the Qt test programs: headless, with every per-user folder in a temporary folder.
#include <QApplication>
#include <gtest/gtest.h>

#include "common/ChildEntry.h"
#include "common/TestEnvironment.h"

int main(int argc, char** argv)
{
    // A child started for work without any window system: before the QApplication.
    if (const int status = orvend::test::RunChildEntryFromEnvironment(argc, argv); status >= 0)
        return status;
    orvend::test::IsolateUserFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OrvendPDF"));
    QCoreApplication::setApplicationName(QStringLiteral("OrvendPDF"));
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    orvend::test::RemoveIsolatedUserFolders();
    return result;
}
