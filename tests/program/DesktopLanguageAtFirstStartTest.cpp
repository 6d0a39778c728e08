// The first start of a new user (no language stored) speaks the desktop's language when the
// program ships it, and stores it; a desktop in a language it does not ship gets the built-in
// texts. In process, with the build's language files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "contracts/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "mainframe/TitleBar.h"
#include "program/OrvendPDFApp.h"
#include "program/WatchedProgram.h"
#include "services/AppSettings.h"
#include "services/BuiltinStringTable.h"
#include "services/LangService.h"
#include "uikit/UiButton.h"

namespace {

const char* const kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

class DesktopLanguageAtFirstStart : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            m_saved[i] = qgetenv(kLocaleVariables[i]);
        // A new user: nothing stored.
        CAppSettings().WriteString(QStringLiteral("CmnSettings\\Lan"), QStringLiteral("lang_id"), QString());
    }
    void TearDown() override
    {
        for (int i = 0; i < 4; ++i)
            m_saved[i].isNull() ? qunsetenv(kLocaleVariables[i]) : qputenv(kLocaleVariables[i], m_saved[i]);
        SaveLanguageSetting(0);
    }
    static void Desktop(const char* language, const char* lang)
    {
        qputenv("LANGUAGE", language);
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", lang);
    }
    static QString StoredLanguage()
    {
        return CAppSettings().GetString(QStringLiteral("CmnSettings\\Lan"), QStringLiteral("lang_id"));
    }
    // The caption's start-page button, the first text of the window.
    static QString StartButtonText(const COrvendPDFApp& app)
    {
        return app.MainFrame()->GetTitleBar()->ElementOf(cmd::kStartPage)->GetText();
    }

private:
    QByteArray m_saved[4];
};

TEST_F(DesktopLanguageAtFirstStart, AGermanDesktopGetsTheGermanInterfaceAndKeepsIt)
{
    Desktop("", "de_DE.UTF-8");
    {
        COrvendPDFApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(GetCurrentLanguageId(), 15);
        EXPECT_EQ(StoredLanguage(), QStringLiteral("15d"));
        EXPECT_EQ(StartButtonText(app), QStringLiteral("Start"));
        EXPECT_NE(StartButtonText(app), CBuiltinStringTable::Instance().Text(33024));
        app.ExitInstance();
    }
    // The stored choice stands from then on, whatever the desktop says later.
    Desktop("", "fr_FR.UTF-8");
    COrvendPDFApp again;
    ASSERT_TRUE(again.InitInstance({}));
    EXPECT_EQ(GetCurrentLanguageId(), 15);
    again.ExitInstance();
}

TEST_F(DesktopLanguageAtFirstStart, TheFirstShippedLanguageOfTheDesktopsListCounts)
{
    Desktop("ko_KR:pt_BR:en_US", "ko_KR.UTF-8");
    COrvendPDFApp app;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(GetCurrentLanguageId(), 24);
    EXPECT_EQ(StoredLanguage(), QStringLiteral("24d"));
    EXPECT_EQ(StartButtonText(app), LangText(33024));
    EXPECT_NE(StartButtonText(app), CBuiltinStringTable::Instance().Text(33024));
    app.ExitInstance();
}

TEST_F(DesktopLanguageAtFirstStart, ADesktopInALanguageNotShippedGetsTheBuiltInTexts)
{
    Desktop("", "ko_KR.UTF-8");
    COrvendPDFApp app;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(GetCurrentLanguageId(), 0);
    EXPECT_EQ(StartButtonText(app), CBuiltinStringTable::Instance().Text(33024));
    app.ExitInstance();
}

// A real start of a new user in a session whose only locale variable is LANG: the C locale is
// the untranslated one, English; German is German.
TEST_F(DesktopLanguageAtFirstStart, ARealStartSpeaksTheSessionsLanguage)
{
    const struct {
        const char* lang;
        const char* caption;
        const char* stored;
    } cases[] = {
        {"C.UTF-8", "Home", "10d"},
        {"POSIX", "Home", "10d"},
        {"de_DE.UTF-8", "Start", "15d"},
    };
    for (const auto& c : cases) {
        Desktop("", c.lang);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        CWatchedProgram program(home.path());
        program.Start({});
        EXPECT_EQ(program.WaitFor(QStringLiteral("CAPTION"), 60000).toStdString(), std::string("CAPTION ") + c.caption)
            << c.lang << program.Errors().toStdString();
        EXPECT_TRUE(program.WaitForEnd(60000)) << c.lang;
        QFile settings(program.SettingsFilePath());
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly)) << c.lang;
        EXPECT_TRUE(settings.readAll().contains(QByteArray("\"lang_id\"=\"") + c.stored + "\"")) << c.lang;
    }
}

}  // namespace
