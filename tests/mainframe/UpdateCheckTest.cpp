// The weekly update check of the main window: when it is due, its worker thread, and what the
// user gets when a newer version is offered.
#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/WaitFor.h"
#include "services/AppSettings.h"
#include "contracts/IUpdateChecker.h"
#include "mainframe/MainFrame.h"

namespace {

const QString kSection = QStringLiteral("Updater\\Date");
const QString kValue = QStringLiteral("last_updater");

TEST(UpdateSchedule, ACheckIsDueAfterAWeekAndWhenTheStoredDateIsUnreadable)
{
    const QDate today(2024, 3, 12);
    struct Case {
        const char* stored;
        bool due;
    } cases[] = {
        {"", true},           {"2024-03-06", false}, {"2024-03-05", true}, {"2024-03-13", false},
        {"2023-12-31", true}, {"-2024-03-05", true}, {"2024-03", true},    {"2024-03-", true},
        {"2024-13-40", true}, {"year-mm-dd", true},  {"2024-3-6", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::IsUpdateDue(QString::fromLatin1(c.stored), today), c.due) << c.stored;
}

// A checker that reports a version, or waits until it is told to stop.
class FakeChecker : public IUpdateChecker {
public:
    bool CheckForUpdate(CUpdateInfo* info, const std::atomic<bool>& cancel) override
    {
        ++calls;
        if (block) {
            while (!cancel)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sawCancel = true;
            return false;
        }
        if (!offer)
            return false;
        info->version = QStringLiteral("9.1");
        info->fileUrl = QStringLiteral("https://downloads.example.org/setup.exe");
        info->downloadPage = QStringLiteral("https://www.example.org/download");
        info->notes[6] = QStringLiteral("Faster.");
        return true;
    }
    UpdateDownload DownloadInstaller(const CUpdateInfo&, const QString&, const Progress&, const std::atomic<bool>&,
                                     QString*) override
    {
        ++downloads;
        return UpdateDownload::Failed;
    }
    std::atomic<int> calls{0};
    std::atomic<int> downloads{0};
    std::atomic<bool> sawCancel{false};
    bool offer = true;
    bool block = false;
};

class UpdateCheckTest : public testing::Test {
protected:
    void SetUp() override { CAppSettings().DeleteSection(kSection); }
    std::unique_ptr<CMainFrame> MakeFrame()
    {
        CMainFrameServices services;
        services.updateChecker = &checker;
        services.openUrl = [this](const QUrl& url) { opened << url; };
        return std::make_unique<CMainFrame>(services);
    }
    FakeChecker checker;
    QList<QUrl> opened;
};

TEST_F(UpdateCheckTest, ADueCheckWritesTodayAtOnceAndOffersTheDownloadPage)
{
    auto frame = MakeFrame();
    frame->ScheduleUpdateCheck();
    EXPECT_TRUE(frame->IsUpdateTimerActive());
    EXPECT_EQ(CAppSettings().GetString(kSection, kValue), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(checker.calls, 0) << "nothing is asked before the timer";

    QString question;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    answer.start(10);
    frame->OnUpdateTimer();
    frame->JoinUpdateWorker();
    // The worker's answer reaches the window through its event loop, and the prompt after it.
    ASSERT_TRUE(orvend::test::WaitFor([&] { return !opened.isEmpty(); }, "the download page opened"));
    EXPECT_EQ(checker.calls, 1);
    EXPECT_TRUE(question.contains(QStringLiteral("9.1")));
    EXPECT_TRUE(question.contains(QStringLiteral("Faster.")));
    // The program opens the page to download from; it never runs an installer itself.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.org/download"))});
}

TEST_F(UpdateCheckTest, ACheckWithinTheWeekIsNotDueAndAWaitingLoginDialogHoldsTheTimer)
{
    CAppSettings().WriteString(kSection, kValue,
                               QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd")));
    auto frame = MakeFrame();
    frame->ScheduleUpdateCheck();
    EXPECT_FALSE(frame->IsUpdateTimerActive());

    CAppSettings().DeleteSection(kSection);
    checker.offer = false;
    frame->ScheduleUpdateCheck();
    frame->SetLoginDialogOpen(true);
    frame->OnUpdateTimer();
    frame->JoinUpdateWorker();
    EXPECT_EQ(checker.calls, 0);
    EXPECT_TRUE(frame->IsUpdateTimerActive());
    frame->SetLoginDialogOpen(false);
    frame->OnUpdateTimer();
    frame->JoinUpdateWorker();
    EXPECT_EQ(checker.calls, 1);
    EXPECT_FALSE(frame->IsUpdateTimerActive());
}

TEST_F(UpdateCheckTest, TheWorkerIsStoppedBeforeTheWindowGoes)
{
    checker.block = true;
    auto frame = MakeFrame();
    frame->ScheduleUpdateCheck();
    frame->OnUpdateTimer();
    ASSERT_TRUE(orvend::test::WaitFor([this] { return checker.calls > 0; }, "the check started"));
    frame.reset();
    EXPECT_TRUE(checker.sawCancel);
}

TEST_F(UpdateCheckTest, WithoutACheckerNothingIsScheduled)
{
    CMainFrame frame;
    frame.ScheduleUpdateCheck();
    EXPECT_FALSE(frame.IsUpdateTimerActive());
    EXPECT_TRUE(CAppSettings().GetString(kSection, kValue).isEmpty());
}

}  // namespace

TEST_F(UpdateCheckTest, AnOfferWithoutAVersionShowsNoPromptWithAPlaceholder)
{
    auto frame = MakeFrame();
    QStringList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    watch.start(10);
    CUpdateInfo info;
    info.fileUrl = QStringLiteral("https://downloads.example.org/setup.bin");
    info.downloadPage = QStringLiteral("https://www.example.org/download");
    info.sha256 = QString(64, u'a');
    info.size = QStringLiteral("10");
    frame->OnUpdateAvailable(info);  // returns only once any prompt it showed was answered
    for (const QString& text : shown)
        EXPECT_FALSE(text.contains(QStringLiteral("%s"))) << text.toStdString();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(checker.downloads, 0);
}
