// The split through the running program: the Page tab's split button, the split dialog and its
// output options answered with real input, the parts checked on disk. And what the dialogs keep.
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>

#include "common/SplitTestSupport.h"
#include "contracts/CommandIds.h"
#include "common/MainFrameTestSupport.h"
#include "pages/SplitOutputDlg.h"
#include "pages/SplitPDFDlg.h"

using namespace mainframe_test;
using namespace splittest;

namespace {

// Takes the desktop's opening of file addresses for the test.
class FolderCatcher : public QObject {
    Q_OBJECT
public:
    // The handler is set for the whole process, so from here on file addresses reach open() and no
    // file manager starts. Create the catcher before the split runs.
    FolderCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // QDesktopServices keeps a pointer to this object, so the handler is taken back before the
    // object goes.
    ~FolderCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList folders;
public Q_SLOTS:
    // Called by its name through Qt's meta-object, so it must stay a slot with this name and a
    // single QUrl argument.
    void open(const QUrl& url) { folders.append(url.toLocalFile()); }
};

void TypeIntoEdit(QWidget* widget, const QString& text)
{
    // Select all, then type: the new text replaces the old value instead of being added to it.
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(widget, text);
}

// A click on a radio button's circle or a check box's square, where a user clicks.
void ClickRadio(QAbstractButton* button)
{
    // Without a point, mouseClick aims at the middle of the widget, which on a wide button can lie
    // past its text, where a click does nothing.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

class SplitCommandTest : public CRunningProgram {
protected:
    // Runs the split command with the mode and its number, the parts going to folder.
    void SplitWith(int mode, const QString& value, const QString& folder)
    {
        // Set as the handler's last step, so it also shows that no ASSERT inside cut the answer
        // short.
        bool answered = false;
        AnswerNextModal([&, mode, value, folder](QWidget* modal) {
            auto* dialog = qobject_cast<CSplitPDFDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            ClickRadio(dialog->ModeButton(mode));
            // Mode 0 takes pages per part and mode 1 megabytes per part. Mode 2 splits at
            // bookmarks and needs no number, so value is ignored.
            if (mode == 0)
                TypeIntoEdit(dialog->PagesBox(), value);
            if (mode == 1)
                TypeIntoEdit(dialog->SizeBox(), value);
            // The output options open as a second modal dialog from within the first. Their answer
            // has to be waiting before the Output button is clicked.
            AnswerNextModal([folder](QWidget* inner) {
                auto* output = qobject_cast<CSplitOutputDlg*>(inner);
                ASSERT_NE(output, nullptr);
                ClickRadio(output->OtherFolderButton());
                TypeIntoEdit(output->FolderEdit(), folder);
                QTest::mouseClick(output->OkButton(), Qt::LeftButton);
            });
            QTest::mouseClick(dialog->OutputButton(), Qt::LeftButton);
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
            answered = true;
        });
        ClickToolPane(cmd::kSplitDocument);
        // Gives events still queued when the dialog closes time to run before the next split or
        // the checks.
        ProcessEvents(50);
        EXPECT_TRUE(answered);
    }
};

TEST_F(SplitCommandTest, ABookOfTwoHundredPagesSplitsByPagesBySizeAndByBookmarksInsideTheChosenFolder)
{
    // The name "x" serves only to find the scratch folder; no such file is made.
    const QString home = QFileInfo(ScratchPath(QStringLiteral("x"))).absolutePath();
    const QString sourceFolder = home + "/source";
    const QString chosen = home + "/chosen";
    ASSERT_TRUE(QDir().mkpath(sourceFolder));
    ASSERT_TRUE(QDir().mkpath(chosen));
    const QString book = sourceFolder + "/book.pdf";
    // 200 pages of about 20 KB each make a file of just under 4 MB, so a limit of 1 MB really cuts
    // it.
    ASSERT_TRUE(WriteBook(book, 200,
                          {{QStringLiteral("Opening"), 0},
                           {QStringLiteral("Middle"), 60},
                           {QStringLiteral("../evil"), 120},
                           {QStringLiteral("End"), 180}},
                          20 * 1024));
    OpenWithKeys(book);
    ASSERT_NE(ActiveDocument(), nullptr);
    FolderCatcher catcher;
    ClickTab(cmd::kTabPages);

    SplitWith(0, QStringLiteral("30"), chosen);
    SplitWith(1, QStringLiteral("1"), chosen);
    SplitWith(2, QString(), chosen);

    // Each run makes its own folder. The name "book" is taken after the first run, so the next
    // ones get "book1" and "book2". The catcher's list must match in order, with one opening for
    // each run.
    const QStringList partFolders = {chosen + "/book", chosen + "/book1", chosen + "/book2"};
    EXPECT_EQ(catcher.folders, partFolders);
    QList<int> all;
    // Every page has its own width, 100 to 299, so equal sorted lists mean that no page was lost,
    // doubled or changed for another.
    for (int i = 0; i < 200; ++i)
        all.append(100 + i);
    // 200 pages by 30 make six full parts and one of 20, so 7. The four bookmarks start at page
    // index 0, so they make exactly four parts.
    const QList<int> expectedParts = {7, 4, 4};
    for (int run = 0; run < 3; ++run) {
        const QStringList parts = FilesUnder(partFolders[run]);
        // The size run may have one part fewer, because a part is closed only once it has passed
        // the limit.
        EXPECT_GE(parts.size(), expectedParts[run] - (run == 1 ? 1 : 0)) << run;
        QList<int> widths;
        for (const QString& part : parts) {
            const QList<int> partWidths = PageWidths(partFolders[run] + "/" + part);
            EXPECT_FALSE(partWidths.contains(-1)) << part.toStdString();
            widths += partWidths;
        }
        // The files are not listed in page order ("End" comes before "Opening"), so the widths are
        // sorted before they are compared.
        std::sort(widths.begin(), widths.end());
        EXPECT_EQ(widths, all) << "run " << run;
    }
    EXPECT_EQ(FilesUnder(partFolders[2]), (QStringList{"End.pdf", "Middle.pdf", "Opening.pdf", "_evil.pdf"}));
    EXPECT_EQ(FilesUnder(sourceFolder), QStringList{"book.pdf"}) << "nothing written beside the source";
    // A part named "../evil" taken as a path would land directly in the chosen folder, outside the
    // three folders allowed here.
    for (const QString& file : FilesUnder(chosen))
        EXPECT_TRUE(file.startsWith("book/") || file.startsWith("book1/") || file.startsWith("book2/"))
            << file.toStdString();
}

TEST_F(SplitCommandTest, TheOutputOptionsShowTheStoredFolderChoiceWhenOpenedAgain)
{
    // The same object is run twice, so the second opening must fill its controls from the members
    // that the first one stored.
    CSplitOutputDlg output;
    const QString folder = QFileInfo(ScratchPath(QStringLiteral("x"))).absolutePath();
    AnswerNextModal([&](QWidget*) {
        EXPECT_TRUE(output.SameFolderButton()->isChecked());
        EXPECT_EQ(output.LabelEdit()->text(), output.m_strLabel);
        ClickRadio(output.OtherFolderButton());
        TypeIntoEdit(output.FolderEdit(), folder);
        // The box says the opposite of the member. It starts checked, so this click clears it and
        // m_bOverwrite becomes 1.
        ClickRadio(output.NoOverwriteBox());
        QTest::mouseClick(output.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(output.Run());
    EXPECT_EQ(output.m_bSameFolder, 0);
    EXPECT_EQ(output.m_strFolder, folder);
    EXPECT_EQ(output.m_bOverwrite, 1);
    // Opened again: it shows what is stored, and Cancel keeps it.
    AnswerNextModal([&](QWidget*) {
        EXPECT_TRUE(output.OtherFolderButton()->isChecked());
        EXPECT_EQ(output.FolderEdit()->text(), folder);
        EXPECT_TRUE(output.FolderEdit()->isEnabled());
        EXPECT_FALSE(output.NoOverwriteBox()->isChecked());
        // Changes a control and leaves with Escape: the stored folder choice must change on OK
        // only, not on the click.
        ClickRadio(output.SameFolderButton());
        QTest::keyClick(&output, Qt::Key_Escape);
    });
    EXPECT_FALSE(output.Run());
    EXPECT_EQ(output.m_bSameFolder, 0);
    EXPECT_EQ(output.m_strFolder, folder);
}

TEST_F(SplitCommandTest, AnEmptyOtherFolderIsRefusedAndTheSizeIsCutToWholeMegabytes)
{
    CSplitOutputDlg output;
    QStringList messages;
    output.SetMessageSink([&](const QString& text) { messages.append(text); });
    AnswerNextModal([&](QWidget*) {
        ClickRadio(output.OtherFolderButton());
        // OK with no folder typed gives one message and leaves the dialog open, which can only be
        // seen from inside the handler. Escape then ends Run() with false.
        QTest::mouseClick(output.OkButton(), Qt::LeftButton);
        EXPECT_EQ(messages.size(), 1);
        EXPECT_TRUE(output.isVisible());
        QTest::keyClick(&output, Qt::Key_Escape);
    });
    EXPECT_FALSE(output.Run());

    // The fraction is dropped, not rounded: 999.99 gives 999 and 1.75 gives 1. 1000 is accepted as
    // it stands.
    for (const auto& [typed, whole] : {std::pair{"999.99", 999}, std::pair{"1000", 1000}, std::pair{"1.75", 1}}) {
        CSplitPDFDlg dialog;
        // A structured binding cannot be captured directly in C++17, so typed is copied into a
        // capture of the same name.
        AnswerNextModal([&, typed = typed](QWidget*) {
            ClickRadio(dialog.ModeButton(1));
            EXPECT_FALSE(dialog.PagesBox()->isEnabled());
            TypeIntoEdit(dialog.SizeBox(), QString::fromLatin1(typed));
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_nSplitMode, 1);
        EXPECT_EQ(dialog.m_nMaxMB, whole) << typed;
    }
}

}  // namespace

#include "SplitCommandTest.moc"
