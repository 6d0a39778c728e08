// Page edits through the document: observer notices (counts, arguments, the engine's page count
// at each notice) and undo and redo of every edit.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <functional>

#include "app/Host.h"
#include "common/QpdfTool.h"
#include "common/SharedPictureBook.h"
#include "contracts/IUndoManager.h"
#include "document/DocumentTestSupport.h"
#include "document/model/OrvEdt_MultiDocTemplate.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/undo/PageMoveUndo.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "pages/PageCropOperation.h"

using namespace doctest;

namespace {

// The five pages differ in width, so a list of widths tells which page stands where. Each test
// edits through the document, then compares the notices and the widths, and undoes the edit to get
// back to the original list.
class DocumentPagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        host = App();
        const QString dir = ScratchDir("pages-");
        document =
            docTemplate.OpenDocumentFile(MakePdf(dir + "/five.pdf", PdfSpec{.widths = {100, 200, 300, 400, 500}}));
        ASSERT_NE(document, nullptr);
        observer = std::make_unique<RecordingObserver>(document);
        host->AddDocObserver(observer.get());
        source = EngineRef<IPD_Document>(PDSDK_NewDocument());
        // Two pages 700 wide, a width no page of the document has, so inserted and replaced pages
        // stand out in Widths().
        source->CreateNew(700, 500, 2);
    }
    // The host was given a plain pointer, so the observer is taken off before the fixture destroys
    // it.
    void TearDown() override { host->RemoveDocObserver(observer.get()); }

    // Asks the engine afresh on each call and releases each page at the end of its round. The
    // width follows the crop box: a page cropped from 10 to 60 reports 50.
    QList<int> Widths()
    {
        QList<int> widths;
        for (int i = 0; i < document->GetPageCount(); ++i) {
            EngineRef<IPD_Page> page(document->GetEngineDocument()->GetPage(i));
            widths << qRound(page->GetWidth());
        }
        return widths;
    }
    int Rotation(int index)
    {
        EngineRef<IPD_Page> page(document->GetEngineDocument()->GetPage(index));
        const int rotation = page->GetRotation();
        return rotation;
    }
    IUndoManager* Undo() { return document->GetUndoManager(); }
    // Empties the log as well, so that each check sees just the notices sent since the last one.
    QStringList TakeLog()
    {
        QStringList log = observer->log;
        observer->log.clear();
        return log;
    }

    IHostNotifications* host = nullptr;
    COrvEdt_MultiDocTemplate docTemplate{Services()};
    COrvendPDFDoc* document = nullptr;
    std::unique_ptr<RecordingObserver> observer;
    EngineRef<IPD_Document> source;
    // Has to match the widths SetUp gives MakePdf, since each undo is measured against it.
    const QList<int> original{100, 200, 300, 400, 500};
};

TEST_F(DocumentPagesTest, DeleteNotifiesAroundTheEngineCallAndUndoBringsThePagesBack)
{
    // The arguments are a first index and a count: pages 1 and 2, 200 and 300 wide, go.
    ASSERT_EQ(document->DeletePages(1, 2), 1);
    EXPECT_EQ(TakeLog(), (QStringList{"BeforeDelete 1 2 pages=5", "AfterDelete 1 2 pages=3"}));
    EXPECT_EQ(Widths(), (QList<int>{100, 400, 500}));
    EXPECT_EQ(document->IsModified(), 0);  // edits leave the modified flag to their callers

    Undo()->Undo();
    EXPECT_EQ(Widths(), original);
    // Undoing a delete reaches observers as an insert, followed by an AfterReplace for the
    // restored pages that has no BeforeReplace. Observers cannot rely on notices coming in pairs.
    EXPECT_EQ(TakeLog(),
              (QStringList{"BeforeInsert 1 2 pages=3", "AfterInsert 1 2 pages=5", "AfterReplace 1 [1,2] pages=5"}));
    Undo()->Redo();
    EXPECT_EQ(Widths(), (QList<int>{100, 400, 500}));
    Undo()->Undo();  // the same snapshots serve again
    EXPECT_EQ(Widths(), original);
}

TEST_F(DocumentPagesTest, InsertIsUndoneAndRedoneWithItsContent)
{
    ASSERT_EQ(document->InsertPages(2, source.get(), {0, 1}), 1);
    EXPECT_EQ(TakeLog(), (QStringList{"BeforeInsert 2 2 pages=5", "AfterInsert 2 2 pages=7"}));
    EXPECT_EQ(Widths(), (QList<int>{100, 200, 700, 700, 300, 400, 500}));
    Undo()->Undo();
    EXPECT_EQ(Widths(), original);
    EXPECT_EQ(TakeLog(), (QStringList{"BeforeDelete 2 2 pages=7", "AfterDelete 2 2 pages=5"}));
    Undo()->Redo();
    EXPECT_EQ(Widths(), (QList<int>{100, 200, 700, 700, 300, 400, 500}));  // not 1 × 1 placeholders
}

TEST_F(DocumentPagesTest, MoveOfOneRunIsOneEngineCallAndOneUndoStep)
{
    // The position counts in the list as it was before the move, so 5 means behind the last page:
    // 100 and 200 are taken out and follow 500.
    ASSERT_EQ(document->MovePages(5, {0, 1}), 1);
    EXPECT_EQ(TakeLog(), (QStringList{"BeforeMove 5 [0,1] pages=5", "AfterMove 5 [0,1] pages=5"}));
    EXPECT_EQ(Widths(), (QList<int>{300, 400, 500, 100, 200}));
    EXPECT_EQ(Undo()->CanUndo(), 1);
    Undo()->Undo();
    EXPECT_EQ(Widths(), original);
    // One Before and one After notice, so the way back is a single engine call too.
    EXPECT_EQ(TakeLog().size(), 2);
    Undo()->Redo();
    EXPECT_EQ(Widths(), (QList<int>{300, 400, 500, 100, 200}));
}

TEST_F(DocumentPagesTest, MovesForwardAndBackwardAreRestored)
{
    struct Case {
        int position;
        QList<int> pages;
    };
    // Covers moves to the front and to the end, {2, {2, 3}} where the pages already stand, and
    // lists with gaps or out of order such as {4, 0, 2}, which cannot be put back as one run.
    const Case cases[] = {{0, {3, 4}}, {4, {1, 2}}, {2, {2, 3}}, {1, {4}}, {5, {0}}, {0, {1, 3}}, {5, {4, 0, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " first " << c.pages.first());
        ASSERT_EQ(document->MovePages(c.position, c.pages), 1);
        Undo()->Undo();
        // All cases share one document, so each relies on the one before having been undone
        // completely.
        EXPECT_EQ(Widths(), original);
    }
}

TEST_F(DocumentPagesTest, MoveLandingIndexFollowsTheEnginesAnchor)
{
    // The arguments are the run's first page, its length and the position asked for. Before the
    // run, the position is the landing index. Behind it, the run's own length comes off: 5 - 2 =
    // 3. Inside it, as with 3 in the run 2 to 3, the run stays at 2.
    EXPECT_EQ(CPageMoveUndo::LandingIndex(2, 2, 0), 0);
    EXPECT_EQ(CPageMoveUndo::LandingIndex(0, 2, 5), 3);
    EXPECT_EQ(CPageMoveUndo::LandingIndex(2, 2, 3), 2);
}

TEST_F(DocumentPagesTest, ReplaceSnapshotsOldAndNewPages)
{
    // As many pages are overwritten as the list names: the two source pages take the places of 200
    // and 300, and the count stays at 5.
    ASSERT_EQ(document->ReplacePages(1, source.get(), {0, 1}), 1);
    EXPECT_EQ(TakeLog(), (QStringList{"BeforeReplace 1 [0,1] pages=5", "AfterReplace 1 [0,1] pages=5"}));
    EXPECT_EQ(Widths(), (QList<int>{100, 700, 700, 400, 500}));
    Undo()->Undo();
    EXPECT_EQ(Widths(), original);
    Undo()->Redo();
    EXPECT_EQ(Widths(), (QList<int>{100, 700, 700, 400, 500}));
}

TEST_F(DocumentPagesTest, RotationUndoRestoresTheOldRotation)
{
    ASSERT_EQ(document->RotatePage(2, 1), 1);
    // The value is the rotation to set, not a turn to add: after 1, asking for 3 gives 3. Undo
    // therefore needs the earlier value of each step and goes from 3 to 1 to 0.
    ASSERT_EQ(document->RotatePage(2, 3), 1);
    EXPECT_EQ(TakeLog(),
              (QStringList{"BeforeRotate 2 1 pages=5", "AfterRotate 2 1 pages=5", "BeforeRotate 2 3 pages=5",
                           "AfterRotate 2 3 pages=5"}));
    Undo()->Undo();
    EXPECT_EQ(Rotation(2), 1);
    Undo()->Undo();
    EXPECT_EQ(Rotation(2), 0);
    Undo()->Redo();
    Undo()->Redo();
    EXPECT_EQ(Rotation(2), 3);
}

TEST_F(DocumentPagesTest, PageBoxesAndExtractNotifyButRecordNothing)
{
    const FloatRect crop{10, 10, 60, 300};
    ASSERT_EQ(document->SetPageBoxes(0, nullptr, &crop), 1);
    // The box passed as null appears in the notice as four zeros.
    EXPECT_EQ(TakeLog(),
              (QStringList{"BeforeBoxes 0 0,0,0,0/10,10,60,300 pages=5", "AfterBoxes 0 0,0,0,0/10,10,60,300 pages=5"}));
    // The new width is the crop's 60 - 10.
    EXPECT_EQ(Widths().first(), 50);

    EngineRef<IPD_Document> target(PDSDK_NewDocument());
    // Made without pages, so the count below is that of the extracted pages alone.
    target->CreateNew(10, 10, 0);
    ASSERT_EQ(document->ExtractPages({3, 4}, target.get()), 1);
    // An extraction has no position in this document, and the notice carries -1 in its place.
    EXPECT_EQ(TakeLog(), (QStringList{"BeforeExtract -1 [3,4] pages=5", "AfterExtract -1 [3,4] pages=5"}));
    EXPECT_EQ(target->CountPages(), 2);
    EXPECT_EQ(Undo()->CanUndo(), 0);
}

TEST_F(DocumentPagesTest, EmptyListsChangeNothing)
{
    EXPECT_EQ(document->MovePages(1, {}), 0);
    EXPECT_EQ(document->InsertPages(1, source.get(), {}), 0);
    EXPECT_EQ(document->ReplacePages(1, source.get(), {}), 0);
    // Extracting nothing counts as done, unlike the empty edits above, though it too sends no
    // notice.
    EXPECT_EQ(document->ExtractPages({}, source.get()), 1);
    EXPECT_TRUE(observer->log.isEmpty());
    EXPECT_EQ(Undo()->CanUndo(), 0);
}

TEST_F(DocumentPagesTest, WithoutAnEngineDocumentEditsDoNothing)
{
    // Never opened, so there is no engine document behind it; its undo manager has to exist all
    // the same.
    COrvendPDFDoc empty;
    EXPECT_EQ(empty.DeletePages(0, 1), 0);
    EXPECT_EQ(empty.RotatePage(0, 1), 0);
    EXPECT_EQ(empty.SetPageBoxes(0, nullptr, nullptr), 0);
    EXPECT_EQ(empty.GetPageCount(), 0);
    EXPECT_EQ(empty.GetUndoManager()->CanUndo(), 0);
}

TEST_F(DocumentPagesTest, AGroupOfPageEditsUndoesAsOneStep)
{
    Undo()->BeginGroup(QStringLiteral("Delete Pages"), 1);
    // The last page goes first, so that index 0 still means the same page. Undo runs the other
    // way: page 0 returns to the three left, and only then is index 4 the end of the list again.
    document->DeletePages(4, 1);
    document->DeletePages(0, 1);
    Undo()->EndGroup();
    EXPECT_EQ(Widths(), (QList<int>{200, 300, 400}));
    Undo()->Undo();
    EXPECT_EQ(Widths(), original);
}

// A crop or a page replacement, undone, then saved: the file holds the objects the untouched
// document's save holds, and no more. Undo wrote the page back as a copy of everything it
// reached, so the picture the pages share was saved a second time, still in use (1.27 MB where
// the untouched file was 1.02 MB).
TEST_F(DocumentPagesTest, AnUndoneCropOrReplacementSavesNoMoreThanTheUntouchedDocument)
{
    using Edit = std::function<void(COrvendPDFDoc*, IPD_Document*)>;
    // Each edit has to be a single undo step, since the loop below calls Undo() once; the crop
    // covers two pages.
    const std::pair<const char*, Edit> edits[] = {
        {"crop",
         [](COrvendPDFDoc* d, IPD_Document*) {
             ASSERT_TRUE(PageCropOperation::CropPages(d, {0, 2}, CropMargins{10, 20, 30, 40}, nullptr));
         }},
        {"replace", [](COrvendPDFDoc* d, IPD_Document* s) { ASSERT_EQ(d->ReplacePages(0, s, {0}), 1); }},
    };
    const QString dir = ScratchDir("undone-");
    const std::string book = orvend::test::SharedPictureBook();
    // Uses EXPECT because an ASSERT can only return from a void function, and this one returns the
    // path. The file is closed when the QFile goes out of scope.
    const auto write = [&](const QString& name) {
        QFile file(dir + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(book.data(), qint64(book.size()));
        return file.fileName();
    };
    const QString untouchedPath = write(QStringLiteral("untouched.pdf"));
    COrvendPDFDoc* untouched = docTemplate.OpenDocumentFile(untouchedPath);
    ASSERT_NE(untouched, nullptr);
    // Changed and changed back without a snapshot, so that it is saved as the edited ones are
    // (with its modification date).
    ASSERT_EQ(untouched->RotatePage(1, 1), 1);
    untouched->GetUndoManager()->Undo();
    ASSERT_TRUE(untouched->Save());
    const int objects = orvend::test::QpdfObjectCount(untouchedPath.toStdString());
    ASSERT_GT(objects, 0);
    const qint64 size = QFileInfo(untouchedPath).size();

    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        const QString path = write(QString::fromLatin1(name) + ".pdf");
        COrvendPDFDoc* edited = docTemplate.OpenDocumentFile(path);
        ASSERT_NE(edited, nullptr);
        // An ASSERT that fails inside the edit leaves just that lambda, and the loop goes on with
        // its checks.
        edit(edited, source.get());
        edited->GetUndoManager()->Undo();
        ASSERT_TRUE(edited->Save());
        EXPECT_TRUE(QpdfAccepts(path));
        EXPECT_EQ(orvend::test::QpdfObjectCount(path.toStdString()), objects);
        // The 256 bytes allow for small differences in the written text and are far less than a
        // second copy of the picture takes.
        EXPECT_LE(QFileInfo(path).size(), size + 256);
    }
}

}  // namespace
