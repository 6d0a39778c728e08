// Texts that have a string id come from the language service: switched to English, the
// selected-text pane, the selection menu and the open-error prompt speak English.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "SelectTextTestSupport.h"
#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "contracts/IHost.h"
#include "document/prompts/OrvEdt_OpenPDFErroDlg.h"
#include "document/prompts/OrvEdt_SavePromptDlg.h"
#include "document/tools/SelTextPane.h"
#include "document/tools/SelectTextTool.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"

using namespace viewb_test;

namespace {

// Runs the language service in English around each test and reads back the texts that widgets
// show. SetUp loads language 10, and TearDown frees it and stores setting 0, so the widgets a test
// checks must be built inside its body, after the load. The prompt and pane tests collect texts
// from child buttons, while the menu test makes a real selection with mouse events and takes the
// menu's entries through a runner hook.
class LanguageTextsTest : public testing::Test {
protected:
    void SetUp() override
    {
        LoadLanguage(10);
        ASSERT_EQ(GetCurrentLanguageId(), 10) << "the English language file is installed by the build";
    }
    void TearDown() override
    {
        // gtest calls TearDown even after a failed assertion in SetUp, so the language is let go
        // on that path too.
        FreeLanguage();
        SaveLanguageSetting(0);
    }
};

TEST_F(LanguageTextsTest, TheOpenErrorPromptAndTheSavePromptSpeakEnglish)
{
    COrvEdt_OpenPDFErroDlg prompt;
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Open Error"));
    EXPECT_TRUE(COrvEdt_OpenPDFErroDlg::DefaultMessage().startsWith(QStringLiteral("The file cannot be opened")));
    EXPECT_EQ(COrvEdt_OpenPDFErroDlg::OfdNotSupportedMessage(), QStringLiteral("OFD files cannot be opened yet."));
    COrvEdt_SavePromptDlg save(QStringLiteral("a.pdf"), nullptr);
    QStringList buttons;
    // Searching for QAbstractButton finds push buttons and tool buttons alike. Only membership is
    // checked, so the order of the buttons and further ones do not matter.
    for (QAbstractButton* button : save.findChildren<QAbstractButton*>())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Don't Save")));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancel")));
}

TEST_F(LanguageTextsTest, TheSelectedTextPaneSpeaksEnglish)
{
    QWidget parent;
    CSelTextPane pane(&parent);
    pane.RefreshButtons();
    QStringList texts;
    for (QPushButton* button : pane.findChildren<QPushButton*>())
        texts << button->toolTip();
    EXPECT_TRUE(texts.contains(QStringLiteral("Copy")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Highlight")));
    EXPECT_EQ(pane.LabelText(), QStringLiteral("Translate"));
}

TEST_F(LanguageTextsTest, TheSelectionMenuSpeaksEnglish)
{
    const QString path = ScratchPath(QStringLiteral("menu-texts.pdf"));
    ASSERT_TRUE(WriteTextPdf(path, {{{72, 700, QStringLiteral("Hello world")}}}));
    ToolHost()->SetCurrentTool("SelectText", 1);
    COpenTab tab(path);
    ASSERT_NE(tab.PageView(), nullptr);
    // The text is placed at 72, 700: x 73 starts the drag just inside its left edge, and y 704
    // keeps both ends a little above that height.
    const QPoint from = tab.ViewPointOf(0, 73, 704), to = tab.ViewPointOf(0, 130, 704);
    Press(tab.PageView(), from);
    Move(tab.PageView(), from + QPoint(1, 0), true);
    Move(tab.PageView(), to, true);
    Release(tab.PageView(), to);
    // Static, because the runner below captures nothing and could not reach a local list. It is
    // cleared first since a static keeps its entries when the test is repeated in one process.
    static QStringList texts;
    texts.clear();
    CSelectTextTool::SetMenuRunner([](QMenu* menu, const QPoint&) -> unsigned {
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        return 0;
    });
    auto* tool = static_cast<CSelectTextTool*>(ToolHost()->FindTool("SelectText"));
    QPoint inside = tab.ViewPointOf(0, 90, 704);
    tool->OnRButtonDown(tab.Page(0), 0, &inside);
    tool->OnRButtonUp(tab.Page(0), 0, &inside);
    CSelectTextTool::SetMenuRunner(nullptr);
    ToolHost()->SetCurrentTool("Hand", 1);
    // The whole list is compared, so order counts and an added entry fails the test; separators
    // were left out above.
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Copy"), QStringLiteral("Select All"), QStringLiteral("Deselect All"),
                           QStringLiteral("Highlight"), QStringLiteral("Underline"), QStringLiteral("Strikeout")}));
}

}  // namespace
