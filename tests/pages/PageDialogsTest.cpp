// The page-organising dialogs as the thumbnails' page commands show them in the running program:
// replacing pages with page numbers checked before the engine sees them, inserting blank pages
// within a bound, inserting a file's pages where the anchor says, extracting a range.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "common/SplitTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IUndoManager.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvendPDFView.h"
#include "common/MainFrameTestSupport.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/PageCommandPrompts.h"
#include "pages/PageExtractDlg.h"
#include "pages/PageInsertBlankDlg.h"
#include "pages/PageInsertFilesDlg.h"
#include "pages/PageReplaceDlg.h"
#include "services/LangService.h"

using namespace mainframe_test;
using namespace splittest;

namespace {

// Drives the page dialogs in two ways: through the running program, where a handler given to
// AnswerNextModal answers the dialog that a tool click opens, and directly on dialog objects built
// in the test. TypeIntoField selects what a box holds and types over it, so the box's own limits
// meet every key. Tests that work on an open document call OpenBook first, which writes a book,
// opens it and shows the page tab. Results are read from the dialogs' members, the page count or
// the saved file, where page i (from 0) is 100 + i wide.
void TypeIntoField(QWidget* widget, const QString& text)
{
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(widget, text);
}

// Saves first because PageWidths reads the file on disk, so unsaved edits would not show. The
// opened file is changed by this.
QList<int> Widths(IDocument* document)
{
    document->Save();
    return PageWidths(document->GetPathName());
}

class PageDialogsTest : public CRunningProgram {
protected:
    // Writes the book with EXPECT, not ASSERT, because a function that returns a value cannot use
    // ASSERT; a failed write is recorded and the opening is still tried.
    IDocument* OpenBook(const QString& name, int pages)
    {
        const QString path = ScratchPath(name);
        EXPECT_TRUE(WriteBook(path, pages));
        OpenWithKeys(path);
        ClickTab(cmd::kTabPages);
        return ActiveDocument();
    }
    // Needs an open document, since the active child and its view are used unchecked. The cast
    // gives null when the organiser is of another type, so callers test the result.
    COrvEdt_NavPageThumbnView* Organiser() const
    {
        return qobject_cast<COrvEdt_NavPageThumbnView*>(ActiveChild()->GetDocView()->GetPageOrganizer());
    }
};

TEST_F(PageDialogsTest, ReplacingTakesOnlyPageNumbersThatExist)
{
    IDocument* document = OpenBook(QStringLiteral("target.pdf"), 5);
    const QString source = ScratchPath(QStringLiteral("source.pdf"));
    ASSERT_TRUE(WriteBook(source, 3));
    // An ASSERT inside the handler leaves only the handler. This flag stays false when the dialog
    // never came or was of the wrong type, and the check after the click then stops the test.
    bool answered = false;
    // Must be set before the tool click, because the click opens a modal dialog that waits for its
    // answer.
    AnswerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CReplacePagesDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Browse takes the source from this function, so no file dialog has to be answered.
        dialog->SetFileChooser([&] { return source; });
        QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->m_nSourcePageCount, 3);
        // Numbers beyond the documents do not get into the boxes.
        TypeIntoField(dialog->ToBox(), QStringLiteral("9"));
        // Only the upper bound is checked: a spin box may turn down a digit instead of cutting the
        // number, so the exact value is left open.
        EXPECT_LE(dialog->ToBox()->value(), 5);
        TypeIntoField(dialog->SourceToBox(), QStringLiteral("7"));
        EXPECT_LE(dialog->SourceToBox()->value(), 3);
        // Each From is typed before its To. A To below its From would pull the From down, so the
        // pair ends at 2 to 3 only with a To typed last that is not below it.
        TypeIntoField(dialog->FromBox(), QStringLiteral("2"));
        TypeIntoField(dialog->ToBox(), QStringLiteral("3"));
        TypeIntoField(dialog->SourceFromBox(), QStringLiteral("1"));
        TypeIntoField(dialog->SourceToBox(), QStringLiteral("2"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        answered = true;
    });
    ClickToolPane(cmd::kReplacePages);
    ASSERT_TRUE(answered);
    // Pages 2 and 3 (widths 101, 102) now hold the source's pages 1 and 2 (widths 100, 101).
    EXPECT_EQ(Widths(document), (QList<int>{100, 100, 101, 103, 104}));
}

TEST_F(PageDialogsTest, TheReplaceDialogKeepsEachPairInOrderAndWantsAFileThatOpens)
{
    const QString source = ScratchPath(QStringLiteral("source.pdf"));
    ASSERT_TRUE(WriteBook(source, 4));
    CReplacePagesDlg dialog(6, QStringLiteral("target"), 1, 2, nullptr);
    QStringList messages;
    // The messages are gathered in a list, so a refusal can be counted without a box to answer.
    dialog.SetMessageSink([&](const QString& text) { messages.append(text); });
    dialog.accept();
    EXPECT_EQ(messages.size(), 1) << "no file chosen";
    dialog.SetFileChooser([&] { return source; });
    dialog.BrowseButton()->click();
    // A first page typed past the last takes the last along: the pair never comes out reversed.
    dialog.SourceToBox()->setValue(2);
    TypeIntoField(dialog.SourceFromBox(), QStringLiteral("4"));
    EXPECT_EQ(dialog.SourceToBox()->value(), 4);
    // The rule works the other way too: To typed as 1 is below From, so From comes down to 1.
    TypeIntoField(dialog.ToBox(), QStringLiteral("1"));
    EXPECT_EQ(dialog.FromBox()->value(), 1);
    dialog.SourceFromBox()->setValue(1);
    dialog.SourceToBox()->setValue(2);
    // From and To both stand at 1 here. Setting From to 2 takes To along to 2, and To then goes up
    // to 3.
    dialog.FromBox()->setValue(2);
    dialog.ToBox()->setValue(3);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The boxes count pages from 1 and the members from 0, so 2 to 3 comes out as 1 and 2, and 1
    // to 2 as 0 and 1.
    EXPECT_EQ(dialog.m_nFrom, 1);
    EXPECT_EQ(dialog.m_nTo, 2);
    EXPECT_EQ(dialog.m_nSourceFrom, 0);
    EXPECT_EQ(dialog.m_nSourceTo, 1);
    // A file that does not open is not taken.
    CReplacePagesDlg broken(6, QStringLiteral("target"), 0, 0, nullptr);
    broken.SetMessageSink([&](const QString& text) { messages.append(text); });
    broken.SetFileChooser([&] { return ScratchPath(QStringLiteral("absent.pdf")); });
    broken.BrowseButton()->click();
    EXPECT_TRUE(broken.m_strSourcePath.isEmpty());
}

// The bound is tested twice because the command takes its count from a prompt that can be
// replaced, so the limit of the dialog's box alone would not hold it.
TEST_F(PageDialogsTest, BlankPagesAreBoundedInTheDialogAndInTheCommand)
{
    CInsertBlankPagesDlg dialog;
    TypeIntoField(dialog.CountBox(), QStringLiteral("999999"));
    EXPECT_LE(dialog.CountBox()->value(), CInsertBlankPagesDlg::kMaxBlankPages);
    IDocument* document = OpenBook(QStringLiteral("blank.pdf"), 2);
    COrvEdt_NavPageThumbnView* organiser = Organiser();
    ASSERT_NE(organiser, nullptr);
    // These prompts stand in for the dialogs, so the command runs straight through with nothing to
    // answer.
    CPageCommandPrompts prompts;
    prompts.message = [](const QString&) {};
    // The count goes back through the pointer, and true means go ahead. 5000 plays a prompt that
    // ignores the bound.
    prompts.insertBlank = [](int* count) {
        *count = 5000;
        return true;
    };
    organiser->SetPrompts(prompts);
    organiser->SetSelection({0});
    organiser->ExecuteCommand(document, cmd::kThumbInsertBlank);
    // A count past the bound is cut to it, not refused: the two pages of the book plus the
    // maximum.
    EXPECT_EQ(document->GetPageCount(), 2 + CInsertBlankPagesDlg::kMaxBlankPages);
}

// The position choice is about the page the anchor names in this document, not about the file
// being inserted: in English it reads "Before the page" / "After the page".
TEST_F(PageDialogsTest, TheInsertPositionSpeaksOfThePage)
{
    LoadLanguage(10);
    ASSERT_EQ(GetCurrentLanguageId(), 10) << "the English language file is installed by the build";
    CInsertFilesDlg dialog(3, 10, -1, nullptr);
    // The texts are copied before the language is freed and the setting put back to 0, so later
    // tests do not run in English whatever the comparison says.
    const QStringList shown{dialog.PositionBox()->itemText(0), dialog.PositionBox()->itemText(1)};
    FreeLanguage();
    SaveLanguageSetting(0);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Before the page"), QStringLiteral("After the page")}));
}

TEST_F(PageDialogsTest, InsertingAFilesPagesGoesWhereTheAnchorSays)
{
    // m_nInsertAt is the index, from 0, that the first new page will have. Before page p gives p -
    // 1 and after it gives p, so in ten pages before the last is 9, after the last is 10, and
    // after page 4 is 4. The page column counts only for the chosen-page anchor.
    const struct {
        int anchor;
        int page;  // for the chosen page
        int position;  // 0 before, 1 after
        int expected;
    } cases[] = {{CInsertFilesDlg::kLastPage, 0, 0, 9},  {CInsertFilesDlg::kLastPage, 0, 1, 10},
                 {CInsertFilesDlg::kFirstPage, 0, 0, 0}, {CInsertFilesDlg::kChosenPage, 4, 1, 4},
                 {CInsertFilesDlg::kChosenPage, 1, 0, 0}};
    for (const auto& c : cases) {
        // A new dialog for each case, so no choice carries over from the one before.
        CInsertFilesDlg dialog(3, 10, -1, nullptr);
        dialog.AnchorButton(c.anchor)->setChecked(true);
        if (c.anchor == CInsertFilesDlg::kChosenPage)
            dialog.PageBox()->setValue(c.page);
        dialog.PositionBox()->setCurrentIndex(c.position);
        dialog.accept();
        EXPECT_EQ(dialog.m_nInsertAt, c.expected) << c.anchor << " " << c.page << " " << c.position;
        EXPECT_EQ(dialog.m_bAllPages, 1);
    }
    // The third argument is a page index from 0, or -1 for none. Index 4 ticks the chosen-page
    // anchor and shows page 5.
    CInsertFilesDlg preselected(3, 10, 4, nullptr);
    EXPECT_TRUE(preselected.AnchorButton(CInsertFilesDlg::kChosenPage)->isChecked());
    EXPECT_EQ(preselected.PageBox()->value(), 5);
    EXPECT_FALSE(preselected.RangeEdit()->isEnabled());
    preselected.RangeButton()->setChecked(true);
    EXPECT_TRUE(preselected.RangeEdit()->isEnabled());
    preselected.RangeEdit()->setText(QStringLiteral("2-3"));
    preselected.accept();
    EXPECT_EQ(preselected.m_strRange, QStringLiteral("2-3"));
    // The position was left alone and starts at "before", so page 5 gives index 4.
    EXPECT_EQ(preselected.m_nInsertAt, 4);
}

TEST_F(PageDialogsTest, ExtractingStartsFromTheFocusedPageAndRefusesAnEmptyRange)
{
    CExtractPageRangeDlg dialog(10, 2, QString(), nullptr);
    // The focused page is given from 0, so 2 is shown as page 3, with a comma after it.
    EXPECT_EQ(dialog.RangeEdit()->text(), QStringLiteral("3,"));
    dialog.RangeEdit()->clear();
    // The refusal shows a modal message that would hold up accept(), so the answer to it is set
    // first; Escape closes the message and the dialog can be used again.
    AnswerNextModal([](QWidget* message) { QTest::keyClick(message, Qt::Key_Escape); });
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.RangeEdit()->setText(QStringLiteral("1-2"));
    dialog.SubsetBox()->setCurrentIndex(2);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strRange, QStringLiteral("1-2"));
    EXPECT_EQ(dialog.m_nSubset, 2);
}

}  // namespace
