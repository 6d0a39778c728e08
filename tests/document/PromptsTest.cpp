// The prompts of the document road: save prompt, password prompt, open-error prompt and the
// blank-document settings, with their texts from the language service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTimer>

#include "services/LangService.h"
#include "document/DocumentTestSupport.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/prompts/BlankPageSettingDlg.h"
#include "document/prompts/OrvEdt_OpenPDFErroDlg.h"
#include "document/prompts/OrvEdt_SavePromptDlg.h"
#include "security/PasswordPromptDlg.h"
#include "uikit/FlatEdit.h"
#include "uikit/MyComboBox.h"
#include "uikit/NumberEdit.h"
#include "uikit/SkinButton.h"

using namespace doctest;

namespace {

void Mouse(QWidget* widget, QEvent::Type type, const QPoint& at)
{
    // On a release the left button is the cause of the event but no longer held, hence the two
    // different button arguments.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Runs the prompt modally and returns its result. The action is queued before DoModal blocks and
// fires inside the dialog's own event loop, so it must end the dialog or the call does not return.
// Capturing by reference works because prompt and action both outlive that loop.
int RunSavePrompt(const std::function<void(COrvEdt_SavePromptDlg*)>& act)
{
    COrvEdt_SavePromptDlg prompt(QStringLiteral("a.pdf"), nullptr);
    QTimer::singleShot(0, [&] { act(&prompt); });
    return prompt.DoModal();
}

// Pins the result codes callers depend on: 1 saves, 7 discards, 2 cancels. Escape and the close
// box must give the same 2 as the Cancel button, so that dismissing the prompt never counts as
// discarding.
TEST(SavePromptTest, ButtonsEscAndTheCloseBoxGiveTheirResults)
{
    EXPECT_EQ(RunSavePrompt([](auto* p) { p->SaveButton()->click(); }), 1);
    EXPECT_EQ(RunSavePrompt([](auto* p) { p->DontSaveButton()->click(); }), 7);
    EXPECT_EQ(RunSavePrompt([](auto* p) { p->CancelButton()->click(); }), 2);
    EXPECT_EQ(RunSavePrompt([](auto* p) {
                  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                  QApplication::sendEvent(p, &escape);
              }),
              2);
    EXPECT_EQ(RunSavePrompt([](auto* p) {
                  // The position comes from the dialog's actual size, so the click follows the box
                  // if the layout changes.
                  const QPoint inside = COrvEdt_SavePromptDlg::CloseBoxRect(p->size()).center();
                  Mouse(p, QEvent::MouseButtonPress, inside);
                  Mouse(p, QEvent::MouseButtonRelease, inside);
              }),
              2);
}

// Tries both half clicks: pressed inside and released outside, then the reverse. Had either closed
// the prompt, the result would be 2; ending with Save and expecting 1 shows that it was still
// running.
TEST(SavePromptTest, ThePressAndTheReleaseMustBothBeInTheCloseBox)
{
    const int result = RunSavePrompt([](COrvEdt_SavePromptDlg* p) {
        const QPoint inside = COrvEdt_SavePromptDlg::CloseBoxRect(p->size()).center();
        const QPoint outside(10, 10);
        Mouse(p, QEvent::MouseButtonPress, inside);
        Mouse(p, QEvent::MouseButtonRelease, outside);
        Mouse(p, QEvent::MouseButtonPress, outside);
        Mouse(p, QEvent::MouseButtonRelease, inside);
        EXPECT_TRUE(p->isVisible());
        p->SaveButton()->click();
    });
    EXPECT_EQ(result, 1);
}

TEST(SavePromptTest, TheTitleIsAnArgumentOfTheQuestion)
{
    // The title itself contains %s. It has to come through unchanged, which fails if the finished
    // text is formatted or replaced a second time.
    const QString question = COrvEdt_SavePromptDlg::QuestionText(QStringLiteral("100%s.pdf"));
    EXPECT_EQ(question, LoadLangString("OrvendPDF", 34134).replace(QStringLiteral("%s"), QStringLiteral("100%s.pdf")));
    // For a width of 520 the box spans 468 to 500, leaving 20 pixels to the right edge and 12
    // above.
    EXPECT_EQ(COrvEdt_SavePromptDlg::CloseBoxRect(QSize(520, 200)), QRect(468, 12, 32, 32));
}

// Covers three choices of text: the question with the title filled in, the fixed message for a
// first argument of 1, and a caller's own message, which replaces the fixed one. The %d in the
// title must survive as plain text.
TEST(PasswordPromptTest, MessagesComeFromTheLanguageService)
{
    EXPECT_EQ(CPasswordPromptDlg::MessageText(0, QStringLiteral("a%d.pdf"), QString()),
              LoadLangString("OrvendPDF", 34050).replace(QStringLiteral("%s"), QStringLiteral("a%d.pdf")));
    EXPECT_EQ(CPasswordPromptDlg::MessageText(1, QStringLiteral("a.pdf"), QString()),
              LoadLangString("OrvendPDF", 34321));
    EXPECT_EQ(CPasswordPromptDlg::MessageText(1, QString(), QStringLiteral("own")), QStringLiteral("own"));
}

TEST(PasswordPromptTest, AnEmptyPasswordIsConfirmedAndTheEyeShowsTheText)
{
    CPasswordPromptDlg prompt;
    QString shown;
    QTimer::singleShot(0, [&] {
        // Copied while the dialog is up and checked after it has closed.
        shown = prompt.MessageLabel()->text();
        const QPoint eye = prompt.EyeIcon().GetRect().center();
        Mouse(&prompt, QEvent::MouseButtonPress, eye);
        Mouse(&prompt, QEvent::MouseButtonRelease, eye);
        EXPECT_TRUE(prompt.IsTextShown());
        // The text is already shown at this point, so a toggle caused by the press alone would
        // hide it and fail the check below.
        Mouse(&prompt, QEvent::MouseButtonPress, eye);
        Mouse(&prompt, QEvent::MouseButtonRelease, QPoint(5, 5));  // released elsewhere: no toggle
        EXPECT_TRUE(prompt.IsTextShown());
        prompt.OkButton()->click();
    });
    EXPECT_EQ(prompt.DoModal(), CPasswordPromptDlg::IDOK);
    EXPECT_TRUE(prompt.m_password.isEmpty());
    // No title was given to this prompt, so the quotation marks in the message enclose nothing.
    EXPECT_TRUE(shown.contains(QStringLiteral("“”")));

    // Shown again, the box starts with the text typed before, hidden.
    prompt.m_password = QStringLiteral("kept");
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(prompt.PasswordEdit()->text(), QStringLiteral("kept"));
        // The first run ended with the text visible, so this proves that showing the dialog again
        // resets the eye.
        EXPECT_FALSE(prompt.IsTextShown());
        prompt.CancelButton()->click();
    });
    EXPECT_EQ(prompt.DoModal(), CPasswordPromptDlg::IDCANCEL);
}

TEST(OpenErrorPromptTest, ShowsTheFailureTextWithOneButton)
{
    COrvEdt_OpenPDFErroDlg prompt;
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("打开错误"));
    EXPECT_EQ(prompt.MessageLabel()->text(), COrvEdt_OpenPDFErroDlg::DefaultMessage());
    // Queued before DoModal for the same reason as in RunSavePrompt: the click has to arrive once
    // the modal loop is running.
    QTimer::singleShot(0, [&] { prompt.OkButton()->click(); });
    EXPECT_EQ(prompt.DoModal(), QDialog::Accepted);
}

// One row of dialog input and expected output. Size and orientation are indexes into the two combo
// boxes; width and height are the expected page size in points.
struct BlankCase {
    const char* name;
    int size;
    int orientation;
    QString title;
    int pages;
    float width, height;
    QString expectedTitle;
};

TEST(BlankPageSettingTest, SizesOrientationTitleAndPages)
{
    // The rows cover a portrait size, a landscape one and a title that is nothing but the suffix.
    // A4 is 595.44 by 841.68, so orientation 1 swaps the two. The suffix is removed whatever its
    // letter case, but a bare .pdf stays, since removing it would leave an empty title.
    const BlankCase cases[] = {
        {"defaults", 1, 0, QStringLiteral("Untitled.pdf"), 1, 612, 792, QStringLiteral("Untitled")},
        {"A4 landscape", 5, 1, QStringLiteral("Report.PDF"), 5, 841.68f, 595.44f, QStringLiteral("Report")},
        {"only .pdf", 2, 0, QStringLiteral(".pdf"), 1, 792, 1224, QStringLiteral(".pdf")},
    };
    for (const BlankCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBlankPageSettingDlg dialog;
        EXPECT_EQ(dialog.SizeBox()->count(), 14);
        EXPECT_FALSE(dialog.IsCustomRowVisible());
        dialog.SizeBox()->setCurrentIndex(c.size);
        dialog.OrientationBox()->setCurrentIndex(c.orientation);
        dialog.TitleField()->setText(c.title);
        dialog.PagesField()->setValue(c.pages);
        // Calling accept directly stands in for the OK button without a modal loop. The result
        // members are read after it, once the fields have been taken over.
        dialog.accept();
        EXPECT_NEAR(dialog.m_width, c.width, 0.001);
        EXPECT_NEAR(dialog.m_height, c.height, 0.001);
        EXPECT_EQ(dialog.m_pageCount, c.pages);
        EXPECT_EQ(dialog.m_title, c.expectedTitle);
    }
}

TEST(BlankPageSettingTest, TheCustomSizeIsInPointsAndNeverBelowOnePage)
{
    CBlankPageSettingDlg dialog;
    // The order matters: the custom fields take their start values from the size chosen just
    // before.
    dialog.SizeBox()->setCurrentIndex(5);  // A4
    dialog.SizeBox()->setCurrentIndex(0);  // Custom starts from A4
    EXPECT_TRUE(dialog.IsCustomRowVisible());
    EXPECT_NEAR(dialog.WidthField()->GetFloat(), 595.44, 0.001);
    dialog.WidthField()->SetFloat(300);
    dialog.HeightField()->SetFloat(400);
    // Zero pages are asked for on purpose; the result must still be one.
    dialog.PagesField()->setValue(0);
    dialog.accept();
    EXPECT_NEAR(dialog.m_width, 300, 0.001);  // not multiplied again
    EXPECT_NEAR(dialog.m_height, 400, 0.001);
    EXPECT_EQ(dialog.m_pageCount, 1);
}

// Watches two documents side by side, so a signal that reached the wrong tab would show up in the
// other list.
TEST(DocumentTabTest, MarkingADocumentModifiedTitlesOnlyItsOwnTab)
{
    App();
    COrvendPDFDoc first, second;
    first.SetTitle(QStringLiteral("first.pdf"));
    QStringList firstTab, secondTab;
    // Connected after SetTitle, so the lists record nothing but what SetModified causes. Each
    // entry is the title followed by the flag, as in first.pdf1.
    QObject::connect(&first, &COrvendPDFDoc::TabTitleChanged,
                     [&](const QString& title, int modified, int) { firstTab << title + QString::number(modified); });
    QObject::connect(&second, &COrvendPDFDoc::TabTitleChanged,
                     [&](const QString& title, int modified, int) { secondTab << title + QString::number(modified); });
    first.SetModified(1);
    first.SetModified(1);  // unchanged: no second re-title
    // A new document is already unmodified, so setting 0 is no change and must not announce a
    // title.
    second.SetModified(0);
    EXPECT_EQ(firstTab, QStringList{QStringLiteral("first.pdf1")});
    EXPECT_TRUE(secondTab.isEmpty());
}

}  // namespace
