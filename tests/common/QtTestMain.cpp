// main() of the Qt test programs: headless, with every per-user folder in a temporary folder.
#include <QApplication>
#include <gtest/gtest.h>

#include "common/TestEnvironment.h"

int main(int argc, char** argv)
{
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
