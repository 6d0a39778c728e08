// The main window as a whole: the language switch and its restart, dropped files, full screen,
// closing with save questions, the hand-over of a later start, the tabs and the title bar.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "common/MainFrameTestSupport.h"
#include "services/LangService.h"
#include "contracts/CommandIds.h"
#include "document/frame/ChildFrame.h"
#include "document/frame/OrvendPDFView.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/prompts/OrvEdt_SavePromptDlg.h"
#include "document/view/MainToolPaneWnd.h"
#include "document/view/OrvEdt_PDFView.h"
#include "engine/IPD_Viewer.h"
#include "mainframe/DocTabBar.h"
#include "mainframe/MainFrame.h"
#include "mainframe/OrvEdt_ToolPane.h"
#include "mainframe/RestartDlg.h"
#include "mainframe/TitleBar.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinImageCache.h"
#include "uikit/UiButton.h"
#include "uikit/UiElementGroup.h"
#include "uikit/UiTabElement.h"

using namespace mainframe_test;

namespace {

class WindowTest : public CRunningProgram {
protected:
    QString MakePdf(const QString& name, const QString& text = QStringLiteral("Text"))
    {
        const QString path = ScratchPath(name);
        EXPECT_TRUE(WriteTextPdf(path, {{text}}));
        return path;
    }
    void Drop(const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint at = Frame()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Frame(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Frame(), &drop);
        ProcessEvents();
    }
    // Clicks the button of a message box or dialog that shows the text.
    static void ClickButton(QWidget* modal, const QString& text)
    {
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->text().remove(u'&') == text) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString() << " in " << modal->metaObject()->className();
    }
    CUiButton* TitleElement(unsigned command) const { return Frame()->GetTitleBar()->FindTitleBarElement(command); }
};

TEST_F(WindowTest, ALanguageFromTheSettingsMenuIsStoredAndTheRestartOffered)
{
    AnswerNextMenu(cmd::kLanguageFirst);  // English
    QString later;
    AnswerNextModal([&later](QWidget* modal) {
        auto* restart = qobject_cast<CRestartDlg*>(modal);
        ASSERT_NE(restart, nullptr);
        later = restart->RestartLaterButton()->text();
        restart->RestartLaterButton()->click();
    });
    CUiButton* settings = TitleElement(cmd::kSettingsMenu);
    Click(Frame()->GetTitleBar(), settings->GetRect().center());
    ProcessEvents();
    EXPECT_EQ(m_seenModals, QStringList{QStringLiteral("CRestartDlg")});
    EXPECT_EQ(GetLanguageSetting(), 10);
    EXPECT_FALSE(App()->IsRestartRequested());
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(later, LoadLangString("OrvendPDF", 34610));
    SaveLanguageSetting(0);
}

TEST_F(WindowTest, RestartNowAsksForTheRestartOnlyOnceTheWindowClosed)
{
    OpenWithKeys(MakePdf(QStringLiteral("kept.pdf")));
    ActiveDocument()->SetModified(1);
    // The user keeps the document: no restart, the window stays.
    Frame()->SetSavePrompt([](const QString&, QWidget*) { return 2; });
    AnswerNextModal([](QWidget* modal) { static_cast<CRestartDlg*>(modal)->RestartNowButton()->click(); });
    Frame()->SwitchLanguage(cmd::kLanguageFirst + 8);  // Chinese (simplified)
    ProcessEvents();
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_FALSE(App()->IsRestartRequested());
    EXPECT_EQ(GetLanguageSetting(), 6);
    // Now the document may go: the window closes, then the restart is asked for.
    Frame()->SetSavePrompt([](const QString&, QWidget*) { return 7; });
    AnswerNextModal([](QWidget* modal) { static_cast<CRestartDlg*>(modal)->RestartNowButton()->click(); });
    Frame()->SwitchLanguage(cmd::kLanguageFirst + 8);
    ProcessEvents();
    EXPECT_FALSE(Frame()->isVisible());
    EXPECT_TRUE(App()->IsRestartRequested());
    EXPECT_EQ(COrvendPDFApp::RestartArguments(), QStringList{QStringLiteral("/restart")});
    SaveLanguageSetting(0);
}

TEST_F(WindowTest, ADroppedPdfOpensAndADroppedPictureGoesOntoTheActiveDocument)
{
    const QString pdf = MakePdf(QStringLiteral("dropped.pdf"));
    Drop({pdf});
    ASSERT_EQ(TabCount(), 1);
    EXPECT_EQ(ActiveDocument()->GetPathName(), pdf);

    // A picture is placed on the current page (and selected); the PDF of the same drop is left alone.
    const QString picture = ScratchPath(QStringLiteral("photo.PNG"));
    QImage(8, 8, QImage::Format_RGB32).save(picture, "PNG");
    ActiveDocument()->ClearSelection();
    Drop({picture, MakePdf(QStringLiteral("with-picture.pdf"))});
    EXPECT_EQ(ActiveDocument()->GetSelectionCount(), 1);
    EXPECT_TRUE(ActiveDocument()->IsModified());
    EXPECT_EQ(TabCount(), 1) << "the PDF of a drop with pictures is left alone";

    // A file that only looks like a picture cannot be placed: the user is told.
    const QString fake = ScratchPath(QStringLiteral("fake.png"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QString said;
    AnswerNextModal([&said](QWidget* modal) {
        said = static_cast<QMessageBox*>(modal)->text();
        static_cast<QMessageBox*>(modal)->accept();
    });
    Drop({fake});
    EXPECT_EQ(said, LoadLangString("OrvendPDF", 34606));
    ActiveDocument()->SetModified(0);
}

TEST_F(WindowTest, APathLongerThanTheOldBufferStillOpens)
{
    QString folder = ScratchPath(QString(120, u'd'));
    QDir().mkpath(folder);
    folder += u'/' + QString(120, u'e');
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/long-name.pdf");
    ASSERT_TRUE(WriteTextPdf(path, {{QStringLiteral("Far")}}));
    ASSERT_GT(path.size(), 255);
    Drop({path});
    ASSERT_EQ(TabCount(), 1);
    EXPECT_EQ(ActiveDocument()->GetPathName(), path);
}

TEST_F(WindowTest, PicturesAreKnownByTheirEndingWhateverItsCase)
{
    EXPECT_TRUE(CMainFrame::IsImageFile(QStringLiteral("/a/b.PNG")));
    EXPECT_TRUE(CMainFrame::IsImageFile(QStringLiteral("/a/b.tiff")));
    EXPECT_FALSE(CMainFrame::IsImageFile(QStringLiteral("/a/b.tif")));
    EXPECT_FALSE(CMainFrame::IsImageFile(QStringLiteral("/a/png")));
    EXPECT_FALSE(CMainFrame::IsImageFile(QStringLiteral("/a/.png")));
    EXPECT_FALSE(CMainFrame::IsImageFile(QStringLiteral("/a.png/file")));
}

TEST_F(WindowTest, FullScreenHidesTheTabsAndEscapeRestoresTheWindowExactly)
{
    OpenWithKeys(MakePdf(QStringLiteral("full.pdf")));
    Frame()->setGeometry(120, 80, 1100, 850);
    ProcessEvents();
    const QRect before = Frame()->geometry();
    COrvEdt_PDFView* view = ActivePageView();
    view->setFocus();
    Keys(Qt::Key_F11);
    EXPECT_EQ(Frame()->IsFullScreen(), 1);
    EXPECT_FALSE(Frame()->GetTitleBar()->isVisible()) << "the caption with the tabs is hidden";
    EXPECT_FALSE(Frame()->GetToolPane()->isVisible());
    Keys(Qt::Key_Escape);
    EXPECT_EQ(Frame()->IsFullScreen(), 0);
    EXPECT_TRUE(Frame()->GetTitleBar()->isVisible());
    EXPECT_EQ(Frame()->geometry(), before);
}

TEST_F(WindowTest, ClosingAsksLastTabFirstAndAFailedSaveKeepsEverything)
{
    OpenWithKeys(MakePdf(QStringLiteral("first.pdf")));
    COrvendPDFDoc* first = ActiveDocument();
    IDocument* second = App()->NewDocument(612, 792, 1, QStringLiteral("Untitled"));
    ASSERT_NE(second, nullptr);
    auto* secondDocument = static_cast<COrvendPDFDoc*>(second);
    ASSERT_EQ(TabCount(), 2);
    first->SetModified(1);
    secondDocument->SetModified(1);
    // The never-saved document's Save As is cancelled: the save does not complete.
    secondDocument->SetSaveFileChooser([](const QString&) { return QString(); });
    QStringList asked;
    Frame()->SetSavePrompt([&asked](const QString& title, QWidget*) {
        asked << title;
        return 1;  // save
    });
    EXPECT_FALSE(Frame()->close());
    EXPECT_EQ(asked, QStringList{secondDocument->GetTitle()}) << "the last tab is asked first, and the failure stops";
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(TabCount(), 2);
    EXPECT_EQ(first->IsModified(), 1);
    EXPECT_EQ(secondDocument->IsModified(), 1);

    asked.clear();
    Frame()->SetSavePrompt([&asked](const QString& title, QWidget*) {
        asked << title;
        return 7;  // do not save
    });
    EXPECT_TRUE(Frame()->close());
    EXPECT_EQ(asked, (QStringList{secondDocument->GetTitle(), QStringLiteral("first.pdf")}));
}

// Both documents are saved from the close questions; the first one's file has become a folder,
// so its write fails (for root too): the user is told, and the window stays with that document's
// edits.
TEST_F(WindowTest, AWriteThatFailsWhileClosingKeepsTheWindowOpenWithTheEdits)
{
    const QString onePath = MakePdf(QStringLiteral("saved-one.pdf"));
    OpenWithKeys(onePath);
    COrvendPDFDoc* one = ActiveDocument();
    const QString twoPath = MakePdf(QStringLiteral("saved-two.pdf"));
    OpenWithKeys(twoPath);
    COrvendPDFDoc* two = ActiveDocument();
    ASSERT_EQ(TabCount(), 2);
    one->SetModified(1);
    two->SetModified(1);
    const QString oneTitle = one->GetTitle();
    const QString twoTitle = two->GetTitle();
    ASSERT_TRUE(QFile::remove(onePath));
    ASSERT_TRUE(QDir().mkdir(onePath));

    // Every question is answered "save" in the real prompt; the failure message is acknowledged.
    QStringList seen;
    QPointer<QWidget> answered;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == answered)
            return;
        if (auto* prompt = qobject_cast<COrvEdt_SavePromptDlg*>(modal)) {
            answered = modal;
            seen << prompt->QuestionLabel()->text();
            prompt->SaveButton()->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answered = modal;
            seen << box->text();
            box->accept();
        }
    });
    answer.start();
    Click(Frame()->GetTitleBar(), TitleElement(cmd::kCloseWindow)->GetRect().center());
    ProcessEvents(50);
    answer.stop();

    ASSERT_EQ(seen.size(), 3) << seen.join(u'|').toStdString();
    EXPECT_EQ(seen[0], COrvEdt_SavePromptDlg::QuestionText(twoTitle)) << "the last tab is asked first";
    EXPECT_EQ(seen[1], COrvEdt_SavePromptDlg::QuestionText(oneTitle));
    EXPECT_TRUE(seen[2].contains(QDir::toNativeSeparators(onePath))) << seen[2].toStdString();
    ASSERT_TRUE(Frame()->isVisible());
    ASSERT_EQ(TabCount(), 2);
    EXPECT_EQ(two->IsModified(), 0) << "its save went through";
    EXPECT_EQ(one->IsModified(), 1);
    EXPECT_TRUE(QFileInfo(onePath).isDir()) << "nothing replaced the folder";
    QDir().rmdir(onePath);  // the scratch folder is shared with the later tests
}

TEST_F(WindowTest, AFailedSaveKeepsATabThatIsClosedByItsButton)
{
    IDocument* created = App()->NewDocument(612, 792, 1, QStringLiteral("Draft"));
    auto* document = static_cast<COrvendPDFDoc*>(created);
    document->SetSaveFileChooser([](const QString&) { return QString(); });
    CChildFrame* child = ActiveChild();
    child->SetSavePrompt([](const QString&, QWidget*) { return 1; });
    CDocTabItem* tab = Frame()->GetTabBar()->GetActiveTab();
    ASSERT_NE(tab, nullptr);
    Frame()->GetTitleBar()->update();
    ProcessEvents(30);
    ASSERT_FALSE(tab->closeRect.isEmpty()) << "painted with its close button";
    Click(Frame()->GetTitleBar(), tab->closeRect.center());
    ProcessEvents();
    EXPECT_EQ(TabCount(), 1);
    EXPECT_EQ(document->IsModified(), 1);
    EXPECT_EQ(Frame()->GetActiveChildFrame(), child);
}

TEST_F(WindowTest, AHandOverOpensEveryDocumentAndNeverTheRestartMark)
{
    const QString piped = MakePdf(QStringLiteral("a|b.pdf"));
    const QString plain = MakePdf(QStringLiteral("plain.pdf"));
    int errors = 0;
    AnswerNextModal([&errors](QWidget* modal) {
        ++errors;
        modal->close();
    });
    Frame()->OnCopyData(
        {QStringLiteral("/usr/bin/orvendpdf"), piped, QStringLiteral("/restart"), QStringLiteral("-register"), plain});
    ProcessEvents(50);
    EXPECT_EQ(errors, 0) << "nothing tried to open \"/restart\"";
    ASSERT_EQ(TabCount(), 2);
    EXPECT_EQ(Frame()->GetTabBar()->GetTab(0)->title, QStringLiteral("a|b"));
    // The window stays as the user left it: a hand-over never maximises it.
    EXPECT_FALSE(Frame()->isMaximized());
}

// Thirty missing files in one hand-over are told in one message naming them; the file that is
// there opens.
TEST_F(WindowTest, AHandOverOfMissingFilesIsToldInOneMessage)
{
    const QString plain = MakePdf(QStringLiteral("there.pdf"));
    QStringList arguments{QStringLiteral("/usr/bin/orvendpdf")};
    for (int i = 0; i < 30; ++i)
        arguments << ScratchPath(QStringLiteral("gone-%1.pdf").arg(i));
    arguments << plain;
    QStringList texts;
    // Closes every modal that comes up, however many.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&texts] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        texts << (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
        modal->close();
    });
    closer.start();
    Frame()->OnCopyData(arguments);
    ProcessEvents(50);
    closer.stop();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("gone-0.pdf")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("gone-14.pdf")));
    EXPECT_FALSE(texts[0].contains(QStringLiteral("gone-15.pdf")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("15"))) << "the files not named are counted";
    EXPECT_EQ(TabCount(), 1);
}

// Thirty hand-overs of one missing file each (a file manager starts the program once per file)
// are told in one message too, and a hand-over that comes while it is shown joins it.
TEST_F(WindowTest, HandOversOfMissingFilesOneByOneAreToldInOneMessage)
{
    QStringList texts;
    int late = 0;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (late++ == 0) {  // a hand-over while the message is on screen
            Frame()->OnCopyData({QStringLiteral("/usr/bin/orvendpdf"), ScratchPath(QStringLiteral("late.pdf"))});
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        texts << (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
        modal->close();
    });
    closer.start();
    for (int i = 0; i < 30; ++i)
        Frame()->OnCopyData({QStringLiteral("/usr/bin/orvendpdf"), ScratchPath(QStringLiteral("one-%1.pdf").arg(i))});
    ProcessEvents(100);
    closer.stop();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("one-0.pdf")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("16"))) << "the 30 and the late one: 15 named, 16 counted";
}

TEST_F(WindowTest, TheDocumentThatChangedMarksItsOwnTab)
{
    OpenWithKeys(MakePdf(QStringLiteral("one.pdf")));
    COrvendPDFDoc* one = ActiveDocument();
    OpenWithKeys(MakePdf(QStringLiteral("two.pdf")));
    ASSERT_EQ(TabCount(), 2);
    one->SetModified(1);
    EXPECT_EQ(Frame()->GetTabBar()->GetTab(0)->title, QStringLiteral("one*"));
    EXPECT_EQ(Frame()->GetTabBar()->GetTab(1)->title, QStringLiteral("two"));
}

TEST_F(WindowTest, AnEncryptedFileShowsItsMarkFromTheStartInTheTitleFormatOfItsLanguage)
{
    const QString plain = MakePdf(QStringLiteral("open.pdf"));
    const QString locked = ScratchPath(QStringLiteral("locked.pdf"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("qpdf"),
                                {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"), QStringLiteral("256"),
                                 QStringLiteral("--"), plain, locked}),
              0);
    // The language's title format: a space before the mark, none in Chinese.
    const struct {
        int language;
        const char* title;
    } cases[] = {{10, "locked [Encrypted]"}, {15, "locked [Verschlüsselt]"}, {6, "locked[加密]"}};
    for (const auto& c : cases) {
        LoadLanguage(c.language);
        OpenWithKeys(locked);
        ASSERT_EQ(TabCount(), 1);
        EXPECT_EQ(Frame()->GetTabBar()->GetTab(0)->title.toStdString(), c.title) << c.language;
        ActiveDocument()->SetModified(1);
        EXPECT_EQ(Frame()->GetTabBar()->GetTab(0)->title.toStdString(), std::string(c.title) + '*') << c.language;
        ActiveDocument()->SetModified(0);
        Keys(Qt::Key_W, Qt::ControlModifier);
        ProcessEvents();
        ASSERT_EQ(TabCount(), 0);
    }
    FreeLanguage();
}

TEST_F(WindowTest, TabsShareTheBarAndNeverGetNarrowerThanTheMinimum)
{
    EXPECT_EQ(CDocTabBar::TabWidthFor(1200 - 30, 10), 115);
    EXPECT_EQ(CDocTabBar::TabWidthFor(1200 - 30, 1), CDocTabBar::kTabWidth);
    EXPECT_EQ(CDocTabBar::TabWidthFor(300, 40), CDocTabBar::kMinTabWidth);
    for (int i = 0; i < 12; ++i)
        App()->NewDocument(612, 792, 1, QStringLiteral("Untitled"));
    Frame()->resize(900, 900);
    ProcessEvents();
    CDocTabBar* bar = Frame()->GetTabBar();
    ASSERT_EQ(bar->GetTabCount(), 12);
    for (int i = 0; i < bar->GetTabCount(); ++i)
        EXPECT_GE(bar->GetTab(i)->rect.width(), CDocTabBar::kMinTabWidth);
    // The active (last) tab is in view.
    const QRect area = bar->GetArea();
    EXPECT_LE(bar->GetActiveTab()->rect.right(), area.right());
    for (CChildFrame* frame : Frame()->ChildFrames())
        frame->GetActiveDocument()->SetModified(0);
}

TEST_F(WindowTest, ClickingATabActivatesItsDocumentAndTheStartButtonShowsTheStartPage)
{
    OpenWithKeys(MakePdf(QStringLiteral("left.pdf")));
    CChildFrame* left = ActiveChild();
    OpenWithKeys(MakePdf(QStringLiteral("right.pdf")));
    ASSERT_NE(ActiveChild(), left);
    Click(Frame()->GetTitleBar(), Frame()->GetTabBar()->GetTab(0)->rect.center() - QPoint(20, 0));
    EXPECT_EQ(ActiveChild(), left);
    EXPECT_EQ(Frame()->GetToolPaneOwner(), static_cast<QWidget*>(left->GetDocView()));
    // The start page shows on the press already.
    CUiButton* start = TitleElement(cmd::kStartPage);
    QTest::mousePress(Frame()->GetTitleBar(), Qt::LeftButton, Qt::NoModifier, start->GetRect().center());
    EXPECT_EQ(Frame()->IsHomePageShown(), 1);
    EXPECT_EQ(Frame()->GetTabBar()->GetActiveTab(), nullptr);
    QTest::mouseRelease(Frame()->GetTitleBar(), Qt::LeftButton, Qt::NoModifier, start->GetRect().center());
    Click(Frame()->GetTitleBar(), Frame()->GetTabBar()->GetTab(1)->rect.center() - QPoint(20, 0));
    EXPECT_EQ(Frame()->IsHomePageShown(), 0);
    EXPECT_NE(ActiveChild(), left);
}

TEST_F(WindowTest, TheTabMenuClosesTheRightClickedTabAndARightClickBesideTheTabsShowsNothing)
{
    OpenWithKeys(MakePdf(QStringLiteral("kept-tab.pdf")));
    OpenWithKeys(MakePdf(QStringLiteral("closed-tab.pdf")));
    CDocTabBar* bar = Frame()->GetTabBar();
    AnswerNextMenu(cmd::kCloseTab);
    Click(Frame()->GetTitleBar(), bar->GetTab(1)->rect.center() - QPoint(20, 0), Qt::RightButton);
    ProcessEvents();
    ASSERT_EQ(TabCount(), 1);
    EXPECT_EQ(bar->GetTab(0)->title, QStringLiteral("kept-tab"));
    const QPoint beside(bar->GetArea().right() - 5, bar->GetArea().center().y());
    Click(Frame()->GetTitleBar(), beside, Qt::RightButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(WindowTest, ThePlusMenuDoesNotGoOnToMoveTheWindow)
{
    OpenWithKeys(MakePdf(QStringLiteral("plus.pdf")));
    Frame()->showNormal();
    ProcessEvents();
    const QPoint before = Frame()->pos();
    const QPoint plus = Frame()->GetTabBar()->GetPlusButton()->GetRect().center();
    AnswerNextMenu(0);
    QTest::mousePress(Frame()->GetTitleBar(), Qt::LeftButton, Qt::NoModifier, plus);
    QTest::mouseMove(Frame()->GetTitleBar(), plus + QPoint(120, 30));
    QTest::mouseRelease(Frame()->GetTitleBar(), Qt::LeftButton, Qt::NoModifier, plus + QPoint(120, 30));
    EXPECT_EQ(Frame()->pos(), before);
}

TEST_F(WindowTest, TheCaptionShowsItsFramePictureWithoutKeepingItWhole)
{
    const QString pictureName = QStringLiteral("TitleBar\\FrameBackground.png");
    const QImage picture(SkinPath(pictureName));
    ASSERT_FALSE(picture.isNull());
    CTitleBar* bar = Frame()->GetTitleBar();
    const QImage shown = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The caption as the whole picture paints it: its ends as they are, the strip after the left
    // end stretched between them.
    QImage expected(shown.size(), QImage::Format_RGB32);
    QPainter painter(&expected);
    const int w = expected.width(), iw = picture.width(), c = std::min(42, picture.height());
    painter.drawImage(QRect(0, 0, w, 42), picture, QRect(50, 0, 5, c));
    painter.drawImage(QPoint(0, 0), picture, QRect(0, 0, 50, c));
    painter.drawImage(QPoint(w - 50, 0), picture, QRect(iw - 50, 0, 50, c));
    painter.end();
    // Points no button, tab or logo covers: the left end before the logo, the band between the
    // groups, the right end beyond the window buttons.
    const int between = (bar->LeftGroup()->GetRect().right() + bar->RightGroup()->GetRect().left()) / 2;
    for (const QPoint at : {QPoint(4, 2), QPoint(10, 30), QPoint(between, 3), QPoint(between, 38), QPoint(w - 4, 2),
                            QPoint(w - 8, 36)})
        EXPECT_EQ(shown.pixel(at), expected.pixel(at)) << at.x() << "," << at.y();
    // The window's border takes the colour of the picture's lower edge.
    EXPECT_EQ(bar->BackgroundEdge(), picture.pixelColor(iw / 2, picture.height() - 1));
    // The picture is as wide as a large screen; the caption keeps only the parts it shows.
    EXPECT_FALSE(CSkinImageCache::GetInstance()->Holds(pictureName));
}

TEST_F(WindowTest, ADoubleClickOnTheEmptyCaptionMaximisesAndRestores)
{
    Frame()->showNormal();
    ProcessEvents();
    // Between the start-page button and the account button, where no tab is.
    const auto empty = [this] {
        CTitleBar* bar = Frame()->GetTitleBar();
        return QPoint((bar->LeftGroup()->GetRect().right() + bar->RightGroup()->GetRect().left()) / 2, 20);
    };
    QTest::mouseDClick(Frame()->GetTitleBar(), Qt::LeftButton, Qt::NoModifier, empty());
    ProcessEvents();
    EXPECT_TRUE(Frame()->isMaximized());
    // Two double clicks, not one quadruple click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(Frame()->GetTitleBar(), Qt::LeftButton, Qt::NoModifier, empty());
    ProcessEvents();
    EXPECT_FALSE(Frame()->isMaximized());
}

// The window as the user left it with its own buttons: maximised, the next start is maximised;
// restored, the next start is not.
TEST_F(WindowTest, TheNextStartIsMaximisedOnlyWhenTheWindowWasLeftMaximised)
{
    Frame()->showNormal();
    ProcessEvents();
    for (const bool maximised : {true, false}) {
        if (Frame()->isMaximized() != maximised)
            Click(Frame()->GetTitleBar(), TitleElement(cmd::kMaximize)->GetRect().center());
        ProcessEvents();
        ASSERT_EQ(Frame()->isMaximized(), maximised);
        Click(Frame()->GetTitleBar(), TitleElement(cmd::kCloseWindow)->GetRect().center());
        ProcessEvents();
        ASSERT_FALSE(Frame()->isVisible());
        CRunningProgram::TearDown();
        CRunningProgram::SetUp();
        EXPECT_EQ(Frame()->isMaximized(), maximised) << "left " << (maximised ? "maximised" : "restored");
    }
}

TEST_F(WindowTest, TheCloseButtonEndsTheWindow)
{
    CUiButton* close = TitleElement(cmd::kCloseWindow);
    Click(Frame()->GetTitleBar(), close->GetRect().center());
    ProcessEvents();
    EXPECT_FALSE(Frame()->isVisible());
}

TEST_F(WindowTest, SaveIsOfferedOnceADocumentOpensAfterTheStartPageDisabledIt)
{
    COrvEdt_ToolPane* pane = Frame()->GetToolPane();
    // The idle update while no document is open: nothing that works on one is offered.
    pane->OnIdleUpdateCmdUI();
    ASSERT_TRUE(pane->FindElement(cmd::kFileSave)->IsDisabled());
    OpenWithKeys(MakePdf(QStringLiteral("later.pdf")));
    pane->OnIdleUpdateCmdUI();
    EXPECT_FALSE(pane->FindElement(cmd::kFileSave)->IsDisabled());
}

TEST_F(WindowTest, TheChosenCategoryTabStaysChosenThroughTheIdleUpdates)
{
    OpenWithKeys(MakePdf(QStringLiteral("tabs.pdf")));
    COrvEdt_ToolPane* pane = Frame()->GetToolPane();
    pane->OnIdleUpdateCmdUI();
    // The category tabs are the pane's own choice, not a state the document rules on.
    EXPECT_TRUE(pane->FindTab(cmd::kTabEdit)->IsChecked());
    EXPECT_FALSE(pane->FindTab(cmd::kTabComment)->IsChecked());
}

TEST_F(WindowTest, CommandsThatDoNotApplyAreShownDisabledAndDoNothing)
{
    OpenWithKeys(MakePdf(QStringLiteral("commands.pdf")));
    COrvEdt_ToolPane* pane = Frame()->GetToolPane();
    pane->OnIdleUpdateCmdUI();
    // Every subsystem's commands are built now; what stays disabled is what does not apply, such
    // as removing the security of a document that has none.
    EXPECT_TRUE(pane->FindElement(cmd::kRemovePassword)->IsDisabled());
    EXPECT_FALSE(pane->FindElement(cmd::kFileSave)->IsDisabled());
    bool enabled = true, checked = false;
    Frame()->GetCommandState(cmd::kAccount, &enabled, &checked);
    EXPECT_TRUE(enabled);
    Frame()->OnCommand(cmd::kRemovePassword);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

// The window system's title (task bar, window list) names the document being read, and follows
// the tab the user activates.
TEST_F(WindowTest, TheWindowTitleNamesTheActiveDocument)
{
    OpenWithKeys(MakePdf(QStringLiteral("alpha.pdf")));
    OpenWithKeys(MakePdf(QStringLiteral("beta.pdf")));
    ASSERT_EQ(TabCount(), 2);
    EXPECT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("beta"))) << Frame()->windowTitle().toStdString();
    Click(Frame()->GetTitleBar(), Frame()->GetTabBar()->GetTab(0)->rect.center() - QPoint(20, 0));
    EXPECT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("alpha"))) << Frame()->windowTitle().toStdString();
    EXPECT_TRUE(Frame()->windowTitle().contains(QStringLiteral("OrvendPDF")));
}

// Undo stands left of Redo; each is offered only when there is something to undo or redo.
TEST_F(WindowTest, UndoStandsLeftOfRedoAndEachIsEnabledOnlyWithSomethingToDo)
{
    OpenWithKeys(MakePdf(QStringLiteral("undo.pdf")));
    COrvEdt_ToolPane* pane = Frame()->GetToolPane();
    CUiButton* undo = pane->FindElement(cmd::kEditUndo);
    CUiButton* redo = pane->FindElement(cmd::kEditRedo);
    ASSERT_TRUE(undo && redo);
    EXPECT_LT(undo->GetRect().left(), redo->GetRect().left());
    const auto states = [&] {
        pane->OnIdleUpdateCmdUI();
        return std::pair{!undo->IsDisabled(), !redo->IsDisabled()};
    };
    EXPECT_EQ(states(), std::pair(false, false));
    ClickTab(cmd::kTabPages);
    ClickToolPane(cmd::kRotatePagesRight);
    EXPECT_EQ(states(), std::pair(true, false));
    ClickToolPane(cmd::kEditUndo);
    EXPECT_EQ(states(), std::pair(false, true));
    ClickToolPane(cmd::kEditRedo);
    EXPECT_EQ(states(), std::pair(true, false));
}

TEST_F(WindowTest, CtrlWCtrlF4AndTheFileMenusCloseCloseTheCurrentTab)
{
    OpenWithKeys(MakePdf(QStringLiteral("first-closed.pdf")));
    OpenWithKeys(MakePdf(QStringLiteral("second-closed.pdf")));
    OpenWithKeys(MakePdf(QStringLiteral("third-closed.pdf")));
    ASSERT_EQ(TabCount(), 3);
    // To the window: the focused page view goes with its tab, before the key comes up.
    const auto closeKeys = [this](Qt::Key key) {
        QTest::keyClick(Frame(), key, Qt::ControlModifier);
        ProcessEvents();
    };
    closeKeys(Qt::Key_W);
    ASSERT_EQ(TabCount(), 2);
    EXPECT_EQ(Frame()->GetTabBar()->GetTab(1)->title, QStringLiteral("second-closed"));
    EXPECT_EQ(ActiveChild(), Frame()->GetTabBar()->GetTab(1)->frame.data());
    closeKeys(Qt::Key_F4);
    ASSERT_EQ(TabCount(), 1);
    EXPECT_EQ(Frame()->GetTabBar()->GetTab(0)->title, QStringLiteral("first-closed"));
    // A modified document asks first; the user who keeps it keeps the tab.
    ActiveDocument()->SetModified(1);
    int asked = 0;
    ActiveChild()->SetSavePrompt([&asked](const QString&, QWidget*) {
        ++asked;
        return 2;  // Cancel
    });
    closeKeys(Qt::Key_W);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(TabCount(), 1);
    ActiveChild()->SetSavePrompt([](const QString&, QWidget*) { return 7; });  // Do not save
    AnswerNextMenu(cmd::kFileClose);
    ClickToolPane(cmd::kFileMenu);
    ProcessEvents();
    EXPECT_EQ(TabCount(), 0);
    EXPECT_EQ(Frame()->IsHomePageShown(), 1);
    // With no tab the keys and the menu item have nothing to close.
    closeKeys(Qt::Key_W);
    EXPECT_TRUE(Frame()->isVisible());
    bool enabled = true, checked = false;
    Frame()->GetCommandState(cmd::kFileClose, &enabled, &checked);
    EXPECT_FALSE(enabled);
}

TEST_F(WindowTest, ARestartForANewLanguageOpensTheDocumentsAgainAtTheirPagesInTheSameWindow)
{
    const QString first = ScratchPath(QStringLiteral("restart-first.pdf"));
    ASSERT_TRUE(WriteTextPdf(first, {{QStringLiteral("One")},
                                     {QStringLiteral("Two")},
                                     {QStringLiteral("Three")},
                                     {QStringLiteral("Four")},
                                     {QStringLiteral("Five")}}));
    const QString second = MakePdf(QStringLiteral("restart-second.pdf"));
    OpenWithKeys(first);
    COrvEdt_PDFView* view = ActivePageView();
    ASSERT_NE(view, nullptr);
    ProcessEvents(50);
    for (int i = 0; i < 2; ++i)
        Click(view->GetPageBar(), view->GetPageBar()->ElementRect(cmd::kNextPage).center());
    ProcessEvents(50);
    ASSERT_EQ(view->GetCurrentPageIndex(), 2);
    OpenWithKeys(second);
    // The user's own window: a size of theirs, then maximised with its button.
    Frame()->showNormal();
    Frame()->setGeometry(90, 70, 1010, 830);
    ProcessEvents();
    const QRect normal = Frame()->geometry();
    Click(Frame()->GetTitleBar(), TitleElement(cmd::kMaximize)->GetRect().center());
    ProcessEvents();
    ASSERT_TRUE(Frame()->isMaximized());

    AnswerNextMenu(cmd::kLanguageFirst + 8);  // Chinese (simplified)
    AnswerNextModal([](QWidget* modal) { static_cast<CRestartDlg*>(modal)->RestartNowButton()->click(); });
    Click(Frame()->GetTitleBar(), TitleElement(cmd::kSettingsMenu)->GetRect().center());
    ProcessEvents();
    ASSERT_TRUE(App()->IsRestartRequested());
    const QStringList commandLine = App()->RestartCommandLine();
    App()->ExitInstance();

    COrvendPDFApp restarted;
    ASSERT_TRUE(restarted.InitInstance(commandLine)) << commandLine.join(u' ').toStdString();
    CMainFrame* frame = restarted.MainFrame();
    ASSERT_NE(frame, nullptr);
    ProcessEvents();
    EXPECT_FALSE(frame->IsHomePageShown());
    CDocTabBar* bar = frame->GetTabBar();
    ASSERT_EQ(bar->GetTabCount(), 2);
    EXPECT_EQ(bar->GetTab(0)->title, QStringLiteral("restart-first"));
    EXPECT_EQ(bar->GetTab(1)->title, QStringLiteral("restart-second"));
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->normalGeometry(), normal);
    Click(frame->GetTitleBar(), bar->GetTab(0)->rect.center() - QPoint(40, 0));
    ProcessEvents(50);
    CChildFrame* child = frame->GetActiveChildFrame();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetDocView()->GetPDFView()->GetCurrentPageIndex(), 2);
    restarted.ExitInstance();
    SaveLanguageSetting(0);
}

// A document opened in a new tab shows its whole first page, in a wide window as in a tall one:
// never a page cut off at the bottom at a zoom fitted to the width.
TEST_F(WindowTest, ANewTabShowsItsWholeFirstPage)
{
    for (const QSize size : {QSize(1280, 900), QSize(700, 1000)}) {
        Frame()->showNormal();
        Frame()->resize(size);
        ProcessEvents();
        OpenWithKeys(MakePdf(QStringLiteral("whole-%1.pdf").arg(size.width())));
        COrvEdt_PDFView* view = ActivePageView();
        ASSERT_NE(view, nullptr);
        ProcessEvents(50);
        PixelRect page{};
        ASSERT_EQ(view->GetViewer()->GetPageRect(&page, 0, 0), PD_OK);
        const QRect shown(page.left, page.top, page.right - page.left, page.bottom - page.top);
        EXPECT_TRUE(view->viewport()->rect().contains(shown))
            << size.width() << "x" << size.height() << ": page " << shown.width() << "x" << shown.height() << " at "
            << shown.y() << " in " << view->viewport()->width() << "x" << view->viewport()->height();
        // The fit is to the window, not a fixed factor: the page fills it one way.
        EXPECT_TRUE(shown.height() > view->viewport()->height() * 0.8 || shown.width() > view->viewport()->width() * 0.8);
    }
}
