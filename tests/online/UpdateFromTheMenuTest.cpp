// The update through the real main window: the settings menu's check against a real service, the
// prompt, the download with its progress dialog, the verification and the hand-over of the file.
#include "UpdateServiceFixture.h"
#include "common/MainFrameTestSupport.h"

#include "contracts/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"
#include "online/UpdateChecker.h"
#include "services/AppSettings.h"
#include "services/LangService.h"
#include "uikit/UiButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

using mainframe_test::CRunningProgram;

class UpdateFromTheMenu : public CRunningProgram {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_service.Start());
        // The weekly check is not due, so that only the user's check runs.
        CAppSettings().WriteString(QStringLiteral("Updater\\Date"), QStringLiteral("last_updater"),
                                   QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        CRunningProgram::SetUp();
        CMainFrameServices services = Frame()->Services();
        services.updateChecker = &m_checker;  // the program as version 2.9 would run it
        Frame()->SetServices(services);
        m_downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QDir(m_downloads).removeRecursively();
    }

    // Runs the settings menu's check, then answers message
    // boxes: the first `boxes` of them get answer (which clicks a button); their texts are kept.
    void CheckFromTheMenu(int boxes, std::function<void(QMessageBox*)> answer) {
        QTimer watcher;
        int answered = 0;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool() || answered >= boxes)
                return;
            box->setProperty("answered", true);
            ++answered;
            m_texts << box->text();
            answer(box);
        });
        watcher.start(20);
        // The user's way: a click on the title bar's settings button, then "Check for updates" in its menu.
        bool chosen = false;
        QTimer menuWatcher;
        QObject::connect(&menuWatcher, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            for (QAction* action : menu->actions()) {
                if (action->data().toUInt() != cmd::kCheckForUpdates)
                    continue;
                chosen = true;
                EXPECT_TRUE(action->isEnabled());
                EXPECT_EQ(action->text(), LangText(64905));
                // Down to the item, then Enter, as on the keyboard.
                for (qsizetype step = 0; step <= menu->actions().size() && menu->activeAction() != action; ++step)
                    QTest::keyClick(menu, Qt::Key_Down);
                EXPECT_EQ(menu->activeAction(), action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        });
        menuWatcher.start(10);
        CUiButton* settings = Frame()->GetTitleBar()->FindTitleBarElement(cmd::kSettingsMenu);
        ASSERT_NE(settings, nullptr);
        Click(Frame()->GetTitleBar(), settings->GetRect().center());
        ASSERT_TRUE(chosen);
        // The bound only keeps a broken run from hanging.
        for (int waited = 0; (answered < boxes || QApplication::activeModalWidget()) && waited < 60000; waited += 10)
            ProcessEvents(10);
        EXPECT_EQ(answered, boxes);
        Frame()->JoinUpdateWorker();
    }
    static void Press(QMessageBox* box, QMessageBox::StandardButton which) {
        QAbstractButton* button = box->button(which);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList DownloadedFiles() const {
        return QDir(m_downloads).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    CUpdateService m_service;
    CUpdateChecker m_checker{QStringLiteral("2.9.0.0001")};
    QString m_downloads;
    QStringList m_texts;
};

TEST_F(UpdateFromTheMenu, TheOfferedVersionIsDownloadedVerifiedAndItsFolderOpened) {
    const QByteArray installer = PatternBytes(400000);
    m_service.Offer(QStringLiteral("2.10"), installer, QStringLiteral("OrvendPDF-2.10.deb"),
                    QStringLiteral("Faster search|Fewer clicks"));
    CheckFromTheMenu(2, [](QMessageBox* box) {
        Press(box, box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok);
    });
    ASSERT_EQ(m_texts.size(), 2);
    EXPECT_TRUE(m_texts[0].contains(QStringLiteral("2.10"))) << m_texts[0].toStdString();
    EXPECT_TRUE(m_texts[0].contains(QStringLiteral("Faster search\nFewer clicks"))) << m_texts[0].toStdString();
    const QString saved = QDir(m_downloads).filePath(QStringLiteral("OrvendPDF-2.10.deb"));
    EXPECT_TRUE(m_texts[1].contains(QDir::toNativeSeparators(saved))) << m_texts[1].toStdString();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), installer);
    // Handed over: the folder is opened for the user; nothing was started.
    EXPECT_EQ(m_openedUrls, QList<QUrl>{QUrl::fromLocalFile(m_downloads)});
    EXPECT_TRUE(Frame()->isVisible()) << "the program stays open";
}

TEST_F(UpdateFromTheMenu, ATamperedInstallerIsRefusedWithAMessageAndNothingIsKept) {
    const QByteArray installer = PatternBytes(300000);
    m_service.Offer(QStringLiteral("3.0"), installer);
    QByteArray tampered = installer;
    tampered[12345] = static_cast<char>(tampered[12345] ^ 1);
    CheckFromTheMenu(2, [&](QMessageBox* box) {
        // The file changes on the server after its description was read.
        if (box->button(QMessageBox::Yes)) {
            m_service.ReplaceInstaller(tampered);
            Press(box, QMessageBox::Yes);
        } else {
            Press(box, QMessageBox::Ok);
        }
    });
    ASSERT_EQ(m_texts.size(), 2);
    EXPECT_EQ(m_texts[1], LangText(64903));
    EXPECT_TRUE(DownloadedFiles().isEmpty()) << DownloadedFiles().join(u',').toStdString();
    EXPECT_TRUE(m_openedUrls.isEmpty());
    EXPECT_TRUE(Frame()->isVisible());
}

TEST_F(UpdateFromTheMenu, AnOlderOfferIsNoUpdate) {
    m_service.Offer(QStringLiteral("2.8"), PatternBytes(1000));
    CheckFromTheMenu(1, [](QMessageBox* box) { Press(box, QMessageBox::Ok); });
    EXPECT_EQ(m_texts, QStringList{LangText(64906)});
    EXPECT_TRUE(DownloadedFiles().isEmpty());
}

// The prompt's notes: the interface language's, else English ("0"), else whatever is there.
TEST_F(UpdateFromTheMenu, TheNotesAreThoseOfTheInterfaceLanguageElseEnglishElseAny) {
    struct Case {
        int language;
        QStringList notes;
        QString shown;
    };
    const Case cases[] = {
        {10, {"0=Faster search", "6=\u66f4\u5feb\u7684\u641c\u7d22"}, "Faster search"},
        {15, {"0=Faster search", "6=\u66f4\u5feb", "15=Schnellere Suche"}, "Schnellere Suche"},
        {15, {"6=\u66f4\u5feb\u7684\u641c\u7d22"}, "\u66f4\u5feb\u7684\u641c\u7d22"},
        {0, {"0=Faster search", "6=\u66f4\u5feb\u7684\u641c\u7d22"}, "\u66f4\u5feb\u7684\u641c\u7d22"},
    };
    for (const Case& c : cases) {
        LoadLanguage(static_cast<uint16_t>(c.language));
        ASSERT_EQ(GetCurrentLanguageId(), c.language);
        m_service.OfferNotes(QStringLiteral("3.1"), PatternBytes(1000), c.notes);
        m_texts.clear();
        CheckFromTheMenu(1, [](QMessageBox* box) { Press(box, QMessageBox::No); });
        ASSERT_EQ(m_texts.size(), 1);
        EXPECT_TRUE(m_texts[0].endsWith(QStringLiteral("\n\n") + c.shown))
            << c.language << ": " << m_texts[0].toStdString();
    }
    LoadLanguage(0);
}

} // namespace
