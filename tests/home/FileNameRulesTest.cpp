// Names typed for a rename, download names beside existing files, progress values and the message
// of a download that did not end well.
#include <gtest/gtest.h>

#include "home/StartPageServices.h"
#include "home/cloud/CloudDownload.h"
#include "home/lists/FileNameRules.h"
#include "home/lists/TransferJob.h"
#include "services/LangService.h"
#include "common/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

TEST(FileNameRules, OneComponentWithoutSeparatorsOrReservedNames)
{
    const std::pair<const char*, bool> names[] = {
        {"final", true},  {"report v3", true}, {"..", false},     {".", false},   {"a/b", false},
        {"a\\b", false},  {"", false},         {"   ", false},    {"CON", false}, {"lpt1.txt", false},
        {"CONSOLE", true}, {"a\tb", false},    {"..hidden", true}};
    for (const auto& [name, valid] : names)
        EXPECT_EQ(IsValidFileNameComponent(QString::fromLatin1(name)), valid) << name;
}

TEST(FileNameRules, ARenameKeepsTheFolderAndTheExtension)
{
    EXPECT_EQ(BaseNameOf(QStringLiteral("report.v2.pdf")), QStringLiteral("report.v2"));
    EXPECT_EQ(RenameTarget(QStringLiteral("/docs/report.v2.pdf"), QStringLiteral("final")), QStringLiteral("/docs/final.pdf"));
    EXPECT_EQ(RenameTarget(QStringLiteral("/docs/scan.PDF"), QStringLiteral("x")), QStringLiteral("/docs/x.PDF"));
    EXPECT_EQ(RenameTarget(QStringLiteral("/docs/a.pdf"), QStringLiteral("../b")), QString());
    EXPECT_EQ(RenameTarget(QStringLiteral("/docs/a.pdf"), QStringLiteral("NUL")), QString());
}

TEST(FileNameRules, ADownloadNeverTakesTheNameOfAFileThatIsThere)
{
    const QString folder = QString::fromStdString(orvend::test::MakeScratchDir("unused"));
    EXPECT_EQ(UnusedFileName(folder, QStringLiteral("a.pdf")), folder + "/a.pdf");
    for (const char* name : {"/a.pdf", "/a (2).pdf"}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(UnusedFileName(folder, QStringLiteral("a.pdf")), folder + "/a (3).pdf");
}

TEST(TransferProgress, TheBarNeverLeavesItsRange)
{
    const std::pair<double, int> values[] = {{-5, 0}, {0, 0}, {49.9, 49}, {100, 100}, {150, 100},
                                             {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& [given, shown] : values)
        EXPECT_EQ(ProgressPercent(given), shown) << given;
    CTransferJob job;
    job.OnProgress(250.0f);
    EXPECT_EQ(job.progress.load(), 100);
}

// Notes the text of the next message box and closes it.
void AnswerNextMessage(QString* shown)
{
    QTimer::singleShot(0, [shown] {
        QTimer* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *shown = box->text();
                box->accept();
                poll->deleteLater();
            }
        });
        poll->start(10);
    });
}

// A cancelled download says so; a failed one says it failed.
TEST(TransferProgress, ACancelledDownloadSaysCancelled)
{
    for (bool cancelled : {true, false}) {
        CTransferJob job;
        job.cancelled = cancelled;
        QString shown;
        AnswerNextMessage(&shown);
        EXPECT_FALSE(ReportCloudDownload(job, nullptr));
        EXPECT_EQ(shown, LangText(cancelled ? 65808 : 65807));
    }
}

// The download goes into "OrvendPDF Cloud" under a safe, unused name; when that folder cannot
// be made the user is told and no target is given, so nothing is downloaded.
TEST(CloudDownloadTarget, AFolderThatCannotBeMadeStopsTheDownload)
{
    const QString documents = QString::fromStdString(orvend::test::MakeScratchDir("cloud-target"));
    CStartPageServices services;
    services.documentsFolder = [documents] { return documents; };
    EXPECT_EQ(CloudDownloadTarget(&services, QStringLiteral("../../x.pdf"), nullptr),
              documents + "/OrvendPDF Cloud/x.pdf");

    const QString blocked = QString::fromStdString(orvend::test::MakeScratchDir("cloud-blocked"));
    QFile blocker(blocked + "/OrvendPDF Cloud");  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    services.documentsFolder = [blocked] { return blocked; };
    QString shown;
    AnswerNextMessage(&shown);
    EXPECT_TRUE(CloudDownloadTarget(&services, QStringLiteral("x.pdf"), nullptr).isEmpty());
    EXPECT_EQ(shown, LangText(65823).arg(blocked + "/OrvendPDF Cloud"));
}

}  // namespace
