// Placeholder edit: hint text, its grey paint and the focus line.
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include "services/LangService.h"
#include "uikit/PlaceholderEdit.h"

namespace {

// The match is exact and includes alpha, which qRgb sets to opaque. Blended edge pixels of
// smoothed text do not count, but one pixel of the full colour is enough.
bool HasPixelOf(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

TEST(PlaceholderEditTest, HintComesFromTheLanguageTextsUnlessGiven)
{
    CPlaceholderEdit edit;
    EXPECT_EQ(edit.PlaceholderText(), LoadLangString("OrvendPDF", 34415));
    EXPECT_FALSE(edit.PlaceholderText().isEmpty());

    CPlaceholderEdit password;
    password.SetPlaceholderId(34418);
    EXPECT_EQ(password.PlaceholderText(), LoadLangString("OrvendPDF", 34418));

    CPlaceholderEdit given;
    given.SetPlaceholderText(QStringLiteral("Account"));
    // The id comes after the text here, yet the given text still wins, so the order of the two
    // setters does not matter to a caller who supplies text.
    given.SetPlaceholderId(34418);
    EXPECT_EQ(given.PlaceholderText(), QStringLiteral("Account"));
}

TEST(PlaceholderEditTest, ShowsTheHintForEmptyOrBlankText)
{
    CPlaceholderEdit edit;
    edit.SetPlaceholderText(QStringLiteral("Account"));
    EXPECT_TRUE(edit.ShowsPlaceholder());
    edit.setText(QStringLiteral("   "));
    EXPECT_TRUE(edit.ShowsPlaceholder());
    // Text equal to the hint counts as no input, just like blanks.
    edit.setText(QStringLiteral("Account"));
    EXPECT_TRUE(edit.ShowsPlaceholder());
    edit.setText(QStringLiteral("me@example.org"));
    EXPECT_FALSE(edit.ShowsPlaceholder());
}

TEST(PlaceholderEditTest, BackspaceOverTheLastCharacterShowsTheGreyHint)
{
    CPlaceholderEdit edit;
    edit.SetPlaceholderText(QStringLiteral("Account"));
    edit.resize(200, 28);
    edit.setText(QStringLiteral("a"));
    // Behind the letter, so that Backspace has a character to delete.
    edit.setCursorPosition(1);
    EXPECT_FALSE(HasPixelOf(edit.grab().toImage(), qRgb(125, 125, 125)) && edit.ShowsPlaceholder());
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&edit, &backspace);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_TRUE(HasPixelOf(edit.grab().toImage(), qRgb(125, 125, 125)));
}

TEST(PlaceholderEditTest, BottomLineTakesTheAccentWithFocus)
{
    QWidget window;
    auto* edit = new CPlaceholderEdit(&window);
    edit->resize(200, 28);
    window.show();
    edit->setFocus();
    // Focus arrives only once the window has become active, which takes a turn of the event loop.
    QApplication::processEvents();
    if (!edit->hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    // Row 27 is the last of the 28 px high edit, where the line is drawn; x = 100 is its middle.
    EXPECT_EQ(edit->grab().toImage().pixel(100, 27), qRgb(148, 64, 255));
    edit->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->grab().toImage().pixel(100, 27), qRgb(125, 125, 125));
}

TEST(PlaceholderEditTest, EnterInsertsNothingAndReachesTheDialogsDefaultButton)
{
    // A sign-in page: the edit has the focus and Enter confirms the dialog.
    QDialog dialog;
    auto* edit = new CPlaceholderEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    edit->setFocus();
    edit->setText(QStringLiteral("abc"));
    edit->setCursorPosition(1);
    // The key carries its "\r" as text, as a real Enter does. With the cursor behind the "a", an
    // edit that took it as input would no longer read "abc".
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(edit, &enter);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    // The key has to pass from the edit to the dialog, which clicks its default button, and that
    // click accepts. A dialog's result starts as Rejected, so Accepted proves the whole path.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
