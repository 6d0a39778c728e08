// The thumbnail pane with real events: scrolling a long book, choosing and dragging pages,
// and the page commands on the chosen pages.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include "common/NavTestSupport.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IUndoManager.h"
#include "document/frame/OrvendPDFView.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewReadAhead.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_Viewer.h"
#include "engine/ViewerImpl.h"
#include "mainframe/MainFrame.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPageThumbnView.h"
#include "navigation/OrvEdt_NavPanelView.h"
#include "navigation/PageCommandPrompts.h"
#include "program/OrvendPDFApp.h"
#include "services/AppSettings.h"
#include "security/PasswordPromptDlg.h"
#include "uikit/FlatEdit.h"
#include "uikit/SkinButton.h"

using namespace navtest;

namespace {

long ResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

class ThumbnailTest : public AppFixture {
protected:
    COrvEdt_NavPageThumbnView* Thumbs(IDocument* document)
    {
        COrvEdt_NavPanelView* panel = Panel(document);
        return panel ? qobject_cast<COrvEdt_NavPageThumbnView*>(panel->Pane(cmd::kNavThumbnails)) : nullptr;
    }
    // Waits until the strip has drawn what is in view: it has painted its window and its
    // render timer, which runs until everything in view is there, has stopped. (The bound only
    // keeps a broken strip from hanging the test.)
    void Settle(COrvEdt_NavPageThumbnView* thumbs)
    {
        const bool settled = PumpUntil(
            [&] {
                return thumbs->Viewer() && orvend::engine::ViewerImpl::From(thumbs->Viewer())->HasShownFrame() && !thumbs->IsRenderBusy() &&
                    !thumbs->PageViewBusy();
            },
            120000);
        EXPECT_TRUE(settled) << "the thumbnails never finished drawing what is in view";
    }
    void Wheel(QWidget* widget, int delta)
    {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
    }
    QPoint CenterOf(COrvEdt_NavPageThumbnView* thumbs, int page) { return thumbs->PageRectOf(page).center(); }
    // Once the strip has drawn: each blank page in view (after the current first) white inside its
    // black frame on the panel's ground, and no back buffer held for the strip.
    void ExpectFramedWhitePages(COrvEdt_NavPageThumbnView* thumbs, const char* step)
    {
        Settle(thumbs);
        const QImage shot = thumbs->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect client = thumbs->ClientRect();
        int pages = 0;
        // Page 1 is the current page: its selection frame goes round it.
        for (int page = 1; page < 8; ++page) {
            const QRect r = thumbs->PageRectOf(page);
            if (!client.adjusted(0, 2, 0, -2).contains(QPoint(r.left() - 2, r.center().y())))
                continue;
            ++pages;
            EXPECT_EQ(shot.pixel(r.center()), qRgb(0xFF, 0xFF, 0xFF)) << step << ": page " << page;
            EXPECT_EQ(shot.pixel(r.left(), r.center().y()), qRgb(0, 0, 0)) << step << ": page " << page;
            EXPECT_EQ(shot.pixel(r.left() - 2, r.center().y()), qRgb(0xF5, 0xF7, 0xFA)) << step << ": page " << page;
        }
        EXPECT_GE(pages, 1) << step;
        ASSERT_TRUE(thumbs->Viewer());
        EXPECT_EQ(thumbs->Viewer()->GetRenderedBitmap(0), nullptr) << step;
    }
};

}  // namespace

TEST_F(ThumbnailTest, ALongBookScrollsToItsEndWithBoundedMemory)
{
    const QString book = BenchBook(300);
    ASSERT_FALSE(book.isEmpty());
    IDocument* document = Open(book);
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    Settle(thumbs);
    const long before = ResidentKilobytes();
    for (int step = 0; step < 400 && thumbs->HitTestPage(CenterOf(thumbs, 299)) != 299; ++step) {
        Wheel(thumbs, -240);
        Pump(5);
    }
    Settle(thumbs);
    EXPECT_EQ(thumbs->HitTestPage(CenterOf(thumbs, 299)), 299);
    // Every thumbnail of the book was drawn once on the way; the strip keeps a bounded cache of
    // pieces (32 MiB), so the process grows by far less than every page's pixels at once.
    const long grown = ResidentKilobytes() - before;
    EXPECT_LT(grown, 160 * 1024) << grown << " KiB";
}

// A strip that has stood still a while after drawing its thumbnails and their read-ahead lets
// go of the pages' recorded content, as the page view does; the thumbnails drawn stay.
TEST_F(ThumbnailTest, AStillStripLetsGoOfThePagesRecordedContent)
{
    const QString book = BenchBook(60);
    ASSERT_FALSE(book.isEmpty());
    IDocument* document = Open(book);
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    Wheel(thumbs, -240);
    Settle(thumbs);
    orvend::engine::ViewerImpl* viewer = orvend::engine::ViewerImpl::From(thumbs->Viewer());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return viewer->CachedContents() == 0 && viewer->OutstandingJobs() == 0; }, 60000))
        << viewer->CachedContents() << " pages' content still kept";
    EXPECT_GT(viewer->CachedBytes(), 0u) << "the thumbnails drawn were let go too";
    EXPECT_TRUE(viewer->IsViewComplete());
}

TEST_F(ThumbnailTest, EndReachesTheLastPageAlsoFromAScrolledStrip)
{
    IDocument* document = Open(BenchBook(300));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    Settle(thumbs);
    for (int i = 0; i < 30; ++i)
        Wheel(thumbs, -240);
    Pump(20);
    ASSERT_GT(thumbs->Viewer()->GetScrollY(), 0);
    thumbs->setFocus();
    QTest::keyClick(thumbs, Qt::Key_End);
    Pump(50);
    // The last page's cell is in view, at the bottom.
    const QRect cell = thumbs->CellRectOf(299);
    EXPECT_FALSE(cell.isEmpty());
    EXPECT_TRUE(thumbs->ClientRect().contains(cell.center())) << cell.top() << " " << thumbs->ClientRect().height();
}

// The strip paints its thumbnails straight into its window, with no picture of the strip kept
// beside it: each page in view shows white inside its black frame on the panel's ground, before
// and after a scroll, and the strip's viewer holds no back buffer.
TEST_F(ThumbnailTest, TheStripShowsItsThumbnailsWithoutABackBuffer)
{
    const QString path = MakePdf(ScratchDir("thumbs") + "/paint.pdf", {300, 300, 300, 300, 300, 300, 300, 300});
    IDocument* document = Open(path);
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    ExpectFramedWhitePages(thumbs, "opened");
    Wheel(thumbs, -240);
    ExpectFramedWhitePages(thumbs, "scrolled");
}

// A collapsed panel's strip is out of sight: it opens no viewer, so it reads and draws nothing,
// until the panel is expanded by its button. Then it shows its thumbnails, recorded through the
// page view's handle of the file and drawn on the page view's threads.
TEST_F(ThumbnailTest, ACollapsedStripDrawsNothingUntilShownThenDrawsWithThePageViewsThreads)
{
    CAppSettings().WriteInt(QStringLiteral("NavPanel"), QStringLiteral("IsExpand"), 0);
    const QString path = MakePdf(ScratchDir("thumbs") + "/hidden.pdf", {300, 300, 300, 300, 300, 300, 300, 300});
    IDocument* document = Open(path);
    COrvEdt_PDFView* view = PageView(document);
    COrvEdt_NavPanelView* panel = Panel(document);
    ASSERT_TRUE(view && panel);
    ASSERT_FALSE(panel->IsExpanded());
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return view->GetViewer() && !view->ReadAhead().IsRenderBusy(); }, 120000));
    EXPECT_FALSE(thumbs->isVisible());
    EXPECT_EQ(thumbs->Viewer(), nullptr);

    QTest::mouseClick(panel->Button(cmd::kNavThumbnails), Qt::LeftButton);
    ASSERT_TRUE(panel->IsExpanded());
    ASSERT_TRUE(thumbs->isVisible());
    ExpectFramedWhitePages(thumbs, "shown");
    const auto* strip = orvend::engine::ViewerImpl::From(thumbs->Viewer());
    const auto* pages = orvend::engine::ViewerImpl::From(view->GetViewer());
    ASSERT_NE(pages->Recorder(), nullptr);
    EXPECT_EQ(strip->Recorder(), pages->Recorder());
    ASSERT_NE(pages->Workers(), nullptr);
    EXPECT_EQ(strip->Workers(), pages->Workers());
}

TEST_F(ThumbnailTest, DraggingAThumbnailMovesItsPageAndUndoPutsItBack)
{
    const QString path = MakePdf(ScratchDir("thumbs") + "/drag.pdf", {200, 300, 400, 500});
    IDocument* document = Open(path);
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    Settle(thumbs);
    const QPoint from = CenterOf(thumbs, 0);
    const QRect target = thumbs->CellRectOf(2);
    const QPoint to(target.right() - 3, target.bottom() - 3);  // the far half of page 3's cell: after it
    QTest::mousePress(thumbs, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(thumbs, from + (to - from) * i / 10);
    QTest::mouseRelease(thumbs, Qt::LeftButton, {}, to);
    Pump(50);
    EXPECT_EQ(document->GetPageCount(), 4);
    EXPECT_EQ(document->IsModified(), 1);
    const auto widths = [&] {
        QList<int> list;
        for (int i = 0; i < document->GetPageCount(); ++i)
            list.append(qRound(document->GetPage(i)->GetEnginePage()->GetWidth()));
        return list;
    };
    EXPECT_EQ(widths(), (QList<int>{300, 400, 200, 500}));
    // Undo through the tab, as the menu and Ctrl+Z send it.
    PageView(document)->OnEditUndo();
    Pump(20);
    EXPECT_EQ(widths(), (QList<int>{200, 300, 400, 500}));
}

TEST_F(ThumbnailTest, DeletionTakesTheChosenPagesSortedOnceFromTheHighestDown)
{
    IDocument* document = Open(MakePdf(ScratchDir("thumbs") + "/del.pdf", {100, 200, 300, 400, 500, 600}));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    // Chosen in a scattered order, with a repeat: pages 5, 2, 3 and 2 again.
    thumbs->SetSelection({4, 1, 2, 1});
    thumbs->ExecuteCommand(document, cmd::kThumbDelete);
    Pump(20);
    QList<int> widths;
    for (int i = 0; i < document->GetPageCount(); ++i)
        widths.append(qRound(document->GetPage(i)->GetEnginePage()->GetWidth()));
    EXPECT_EQ(widths, (QList<int>{100, 400, 600}));
    // One undo step brings all three back.
    document->GetUndoManager()->Undo();
    Pump(20);
    EXPECT_EQ(document->GetPageCount(), 6);
}

TEST_F(ThumbnailTest, ReplacingFromAFileThatDoesNotOpenStopsWithAMessage)
{
    const QString folder = ScratchDir("thumbs");
    IDocument* document = Open(MakePdf(folder + "/replace.pdf", {100, 200, 300}));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    QFile broken(folder + "/broken.pdf");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a pdf at all");
    broken.close();
    CPageCommandPrompts prompts;
    QStringList messages;
    prompts.message = [&](const QString& text) { messages.append(text); };
    prompts.replace = [&](int, const QString&, ReplacePagesRequest* request) {
        request->from = 0;
        request->to = 1;
        request->sourcePath = folder + "/broken.pdf";
        request->sourceFrom = 0;
        request->sourceTo = 1;
        return true;
    };
    thumbs->SetPrompts(prompts);
    thumbs->ExecuteCommand(document, cmd::kThumbReplace);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(document->IsModified(), 0);
    EXPECT_EQ(document->GetUndoManager()->CanUndo(), 0);
    EXPECT_EQ(document->GetPageCount(), 3);
}

TEST_F(ThumbnailTest, InsertingFromAFileThatDoesNotOpenStopsWithAMessage)
{
    const QString folder = ScratchDir("thumbs");
    IDocument* document = Open(MakePdf(folder + "/insert.pdf", {100, 200, 300}));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    QFile broken(folder + "/broken.pdf");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("%PDF-1.4 and nothing else");
    broken.close();
    CPageCommandPrompts prompts;
    QStringList messages;
    bool asked = false;
    prompts.message = [&](const QString& text) { messages.append(text); };
    prompts.choosePdfFile = [&] { return folder + "/broken.pdf"; };
    prompts.insertFiles = [&](int, int, InsertFilesRequest* request) {
        asked = true;
        request->allPages = true;
        request->insertAt = 0;
        return true;
    };
    thumbs->SetPrompts(prompts);
    thumbs->ExecuteCommand(document, cmd::kThumbInsertFromFile);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(asked) << "no page choice for a file that did not open";
    EXPECT_EQ(document->IsModified(), 0);
    EXPECT_EQ(document->GetUndoManager()->CanUndo(), 0);
    EXPECT_EQ(document->GetPageCount(), 3);
}

TEST_F(ThumbnailTest, InsertingFromAFileWhosePasswordIsTypedWrongThreeTimesStopsWithAMessage)
{
    const QString folder = ScratchDir("thumbs");
    IDocument* document = Open(MakePdf(folder + "/target.pdf", {100, 200, 300}));
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    MakePdf(folder + "/open.pdf", {400});
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--encrypt"), QStringLiteral("user-secret"), QStringLiteral("owner-secret"),
                QStringLiteral("256"), QStringLiteral("--"), folder + "/open.pdf", folder + "/locked.pdf"});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    ASSERT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardError().toStdString();
    CPageCommandPrompts prompts;
    QStringList messages;
    bool asked = false;
    prompts.message = [&](const QString& text) { messages.append(text); };
    prompts.choosePdfFile = [&] { return folder + "/locked.pdf"; };
    prompts.insertFiles = [&](int, int, InsertFilesRequest* request) {
        asked = true;
        request->allPages = true;
        return true;
    };
    thumbs->SetPrompts(prompts);
    // The user types a wrong password into every prompt.
    int prompted = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* prompt = qobject_cast<CPasswordPromptDlg*>(QApplication::activeModalWidget());
        if (!prompt || !prompt->isVisible() || prompted > 5)
            return;
        ++prompted;
        prompt->PasswordEdit()->setText(QStringLiteral("wrong"));
        prompt->OkButton()->click();
    });
    typist.start(20);
    thumbs->ExecuteCommand(document, cmd::kThumbInsertFromFile);
    typist.stop();
    EXPECT_EQ(prompted, 3);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(asked) << "no page choice for a file that did not open";
    EXPECT_EQ(document->IsModified(), 0);
    EXPECT_EQ(document->GetPageCount(), 3);
}

// Takes the desktop's opening of file addresses for the test.
class FileUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

TEST_F(ThumbnailTest, TheSplitFolderOpensThroughTheDesktopNeverAShell)
{
    // A folder name a shell would read as a command.
    const QString folder = ScratchDir("split") + QStringLiteral("/parts $(echo shell) 'x'; true");
    ASSERT_TRUE(QDir().mkpath(folder));
    FileUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    DefaultPageCommandPrompts(nullptr).openFolder(folder);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), folder);
}

TEST_F(ThumbnailTest, SplitWarnsOfUnsavedEditsAndHandsTheSavedFileToTheSplitter)
{
    const QString folder = ScratchDir("split");
    const QString path = MakePdf(folder + "/book.pdf", {100, 200, 300, 400, 500});
    IDocument* document = Open(path);
    COrvEdt_NavPageThumbnView* thumbs = Thumbs(document);
    ASSERT_NE(thumbs, nullptr);
    CPageCommandPrompts prompts;
    QStringList confirms, split;
    bool answer = false;
    prompts.confirm = [&](const QString& text) {
        confirms.append(text);
        return answer;
    };
    prompts.splitFile = [&](const QString& file, const QString&) { split.append(file); };
    thumbs->SetPrompts(prompts);

    // Unsaved edits: the user is warned, and "no" splits nothing.
    document->SetModified(1);
    thumbs->ExecuteCommand(document, cmd::kSplitDocument);
    EXPECT_EQ(confirms.size(), 1);
    EXPECT_TRUE(split.isEmpty());
    answer = true;
    thumbs->ExecuteCommand(document, cmd::kSplitDocument);
    EXPECT_EQ(split, QStringList{path});
    // Saved: no question.
    document->SetModified(0);
    thumbs->ExecuteCommand(document, cmd::kSplitDocument);
    EXPECT_EQ(confirms.size(), 2);
    EXPECT_EQ(split.size(), 2);
}

TEST_F(ThumbnailTest, PageModeShowsTheOrganiserWhichTakesThePageCommands)
{
    IDocument* document = Open(MakePdf(ScratchDir("thumbs") + "/mode.pdf", {100, 200, 300}));
    COrvendPDFView* container = DocView(document);
    ASSERT_TRUE(container->ExecuteCommand(cmd::kTabPages));
    Pump(50);
    auto* organizer = qobject_cast<COrvEdt_NavPageThumbnView*>(container->GetPageOrganizer());
    ASSERT_NE(organizer, nullptr);
    EXPECT_TRUE(organizer->isVisible());
    EXPECT_TRUE(organizer->IsOrganizer());
    EXPECT_EQ(organizer->ZoomStep(), 4);
    organizer->SetSelection({0});
    EXPECT_TRUE(container->ExecuteCommand(cmd::kRotatePagesRight));
    EXPECT_EQ(document->GetPage(0)->GetEnginePage()->GetRotation(), 1);
    EXPECT_TRUE(container->ExecuteCommand(cmd::kEditUndo));
    EXPECT_EQ(document->GetPage(0)->GetEnginePage()->GetRotation(), 0);
    container->ExecuteCommand(cmd::kTabComment);
    Pump(20);
    EXPECT_FALSE(organizer->isVisible());
}

TEST_F(ThumbnailTest, TheOrganiserShowsItsChoiceInThePageRangeBoxAndWorksOnWhatTheBoxSays)
{
    IDocument* document = Open(MakePdf(ScratchDir("thumbs") + "/range.pdf", {100, 200, 300}));
    COrvendPDFView* container = DocView(document);
    ASSERT_TRUE(container->ExecuteCommand(cmd::kTabPages));
    Pump(100);
    auto* organizer = qobject_cast<COrvEdt_NavPageThumbnView*>(container->GetPageOrganizer());
    ASSERT_NE(organizer, nullptr);
    // Opening shows the current page in the box.
    EXPECT_EQ(app->MainFrame()->GetPageRangeText(), QStringLiteral("1,"));
    ASSERT_FALSE(organizer->PageRectOf(2).isEmpty());
    QTest::mouseClick(organizer, Qt::LeftButton, Qt::NoModifier, CenterOf(organizer, 2));
    EXPECT_EQ(app->MainFrame()->GetPageRangeText(), QStringLiteral("3,"));
    // What is typed in the box, not the click, chooses the pages.
    app->MainFrame()->SetPageRangeText(QStringLiteral("1-2"));
    EXPECT_TRUE(container->ExecuteCommand(cmd::kRotatePagesRight));
    EXPECT_EQ(document->GetPage(0)->GetEnginePage()->GetRotation(), 1);
    EXPECT_EQ(document->GetPage(1)->GetEnginePage()->GetRotation(), 1);
    EXPECT_EQ(document->GetPage(2)->GetEnginePage()->GetRotation(), 0);
}

#include "ThumbnailTest.moc"
