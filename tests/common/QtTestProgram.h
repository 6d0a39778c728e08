#pragma once
// The body of main() of the Qt test programs: headless, with every per-user folder in a temporary
// folder. App is the application object the program's code needs: QApplication where it makes
// widgets, QGuiApplication where it makes none, so that a program that tests no widgets need not
// link the widget module.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "common/ChildEntry.h"
#include "common/TestEnvironment.h"

namespace orvend::test {

template <typename App>
int RunQtTestProgram(int argc, char** argv)
{
    // A child started for work without any window system: before the application object.
    if (const int status = RunChildEntryFromEnvironment(argc, argv); status >= 0)
        return status;
    IsolateUserFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OrvendPDF"));
    QCoreApplication::setApplicationName(QStringLiteral("OrvendPDF"));
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    RemoveIsolatedUserFolders();
    return result;
}

}  // namespace orvend::test
