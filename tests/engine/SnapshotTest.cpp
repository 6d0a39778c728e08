// Page snapshots: a page is edited (content, annotations, rotation, boxes) or deleted, and the
// snapshot brings it back: same pixels, same annotations, same boxes, same handle.
#include <gtest/gtest.h>

#include <string>

#include "common/SharedPictureBook.h"
#include "tests/engine/OrganizerTestSupport.h"

namespace orvend::test {
namespace {

using OrganizerPtr = EngineRef<IPD_PageOrganizer>;

using SnapshotPtr = EngineRef<IPD_PageSnapshot>;

// The tests share one pattern: take a snapshot by page handle, change the page, write the snapshot
// back, then compare renderings. The members are public because the edits in the first test are
// lambdas that reach them through a SnapshotTest reference, which protected access would not allow
// from a derived test class.
class SnapshotTest : public EngineDocumentTest {
public:
    // Besides the run before each test, the first test calls this itself to get a fresh document
    // for each of its edits.
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        // Three pages, their widths counting up from 200 (200, 201, 202), so that a width tells
        // which page stands where. The tests count on one annotation to a page.
        m_doc = LoadMarkedDocument(PathIn("doc.pdf"), 3, 200, true);
        ASSERT_TRUE(m_doc);
    }

    // Snapshot calls take a page's handle, not its index. The handle is looked up at the time of
    // the call, because a page inserted in place of a deleted one has to be asked for its own.
    int HandleOf(int index) { return PageHandles(m_doc.get())[index]; }

    // Takes the page from the document anew, so the count is that of the document's present state.
    int AnnotCount(int index)
    {
        PagePtr page(m_doc->GetPage(index));
        return page->GetAnnotList()->Count();
    }

    // The returned reference owns the organizer; used as a temporary, it lives to the end of the
    // statement, long enough for one call through it.
    OrganizerPtr Organizer() { return OrganizerPtr(m_doc->GetPageOrganizer()); }

    DocumentPtr m_doc;
};

// Every kind of edit that the undo records cover, each followed by writing the snapshot back.
TEST_F(SnapshotTest, WritingBackUndoesEveryEdit)
{
    using Edit = void (*)(SnapshotTest&);
    // Each edit works on page 1 and has to change how it looks, since the loop below fails an edit
    // that leaves the pixels alone. The lambdas capture nothing, so that they convert to the plain
    // function pointer type.
    const std::pair<const char*, Edit> edits[] = {
        {"rotation", [](SnapshotTest& t) { t.Organizer()->SetPageRotation(1, 1); }},
        {"crop box",
         [](SnapshotTest& t) {
             t.Organizer()->SetCropBox(1, FloatRect{0, 0, 50, 50});
         }},
        {"media box",
         [](SnapshotTest& t) {
             t.Organizer()->SetPageBox9(1, FloatRect{0, 0, 500, 500});
         }},
        {"content",
         [](SnapshotTest& t) {
             const int other[] = {0};
             // Page 1 takes the content of page 0 of the same document.
             t.Organizer()->ReplacePages(1, 1, t.m_doc.get(), other, 1);
         }},
        {"annotation added",
         [](SnapshotTest& t) {
             PagePtr page(t.m_doc->GetPage(1));
             IPD_Annot* ink = page->GetAnnotList()->CreateAnnot(PD_ANNOT_INK);
             const PointF stroke[] = {{10, 10}, {150, 90}};
             ink->SetPoints(stroke, 2, 0);
             ink->SetBorderWidth(8);
             // Comes after the points and the width are set, so that the stroke is drawn with
             // both.
             ink->UpdateAppearance();
         }},
        {"annotation removed",
         [](SnapshotTest& t) {
             PagePtr page(t.m_doc->GetPage(1));
             page->GetAnnotList()->RemoveAnnot(page->GetAnnotList()->GetAnnot(0));
         }},
        {"annotation moved",
         [](SnapshotTest& t) {
             PagePtr page(t.m_doc->GetPage(1));
             page->GetAnnotList()->GetAnnot(0)->MoveBy(-60, 0);
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        // Loads the document again, so that an edit does not start from what the previous round
        // left behind.
        SetUp();
        const int handle = HandleOf(1);
        EngineRef<IPD_DIBitmap> before = RenderPageWithAnnots(m_doc.get(), 1);
        // Taken before the edit and kept through the write back: the checks on it below show that
        // a page object already handed out sees the restored boxes, rotation and annotations.
        PagePtr held(m_doc->GetPage(1));
        const FloatRect box = held->GetPageBox();
        SnapshotPtr snapshot(PDSDK_ClonePageHandler(m_doc.get(), handle));
        ASSERT_TRUE(snapshot);

        edit(*this);
        EngineRef<IPD_DIBitmap> edited = RenderPageWithAnnots(m_doc.get(), 1);
        // Without this an edit that did nothing would pass the final comparison without testing
        // the snapshot.
        EXPECT_FALSE(SamePixels(*before, *edited));

        ASSERT_EQ(PD_OK, PDSDK_CopyPageHandler(m_doc.get(), handle, snapshot.get()));
        // The page is written over in place: it keeps its handle and its position.
        EXPECT_EQ(handle, HandleOf(1));
        EXPECT_EQ(box, held->GetPageBox());
        EXPECT_EQ(0, held->GetRotation());
        // The edits leave two annotations after the adding and none after the removal; both must
        // come back to one.
        EXPECT_EQ(1, held->GetAnnotList()->Count());
        EngineRef<IPD_DIBitmap> restored = RenderPageWithAnnots(m_doc.get(), 1);
        EXPECT_TRUE(SamePixels(*before, *restored));
        held.reset();
        // The restored document must also be sound as a file, not only in memory.
        EXPECT_TRUE(SaveCheckAndReload(m_doc.get(), PathIn("restored.pdf")));
    }
}

TEST_F(SnapshotTest, ADeletedPageComesBackIntoAPlaceholder)
{
    const int handle = HandleOf(1);
    EngineRef<IPD_DIBitmap> before = RenderPageWithAnnots(m_doc.get(), 1);
    SnapshotPtr snapshot(PDSDK_ClonePageHandler(m_doc.get(), handle));
    ASSERT_TRUE(snapshot);
    // From here the old handle no longer names a page of the document; the snapshot has to hold
    // all that is needed by itself.
    ASSERT_EQ(PD_OK, Organizer()->DeletePages(1, 1));

    // As the undo of a deletion does it: a blank 1 x 1 page is inserted and written over.
    DocumentPtr placeholder(PDSDK_NewDocument());
    ASSERT_EQ(0, placeholder->CreateNew(1, 1, 1));
    const int first[] = {0};
    ASSERT_EQ(PD_OK, Organizer()->InsertPages(1, placeholder.get(), first, 1));
    // The snapshot was taken under the old handle and is written to this one: the target need not
    // be the page it came from.
    const int newHandle = HandleOf(1);
    ASSERT_EQ(PD_OK, PDSDK_CopyPageHandler(m_doc.get(), newHandle, snapshot.get()));

    // The middle width shows that the page box came back too: the placeholder was 1 wide and must
    // now be 201.
    EXPECT_EQ((std::vector<int>{200, 201, 202}), PageWidths(m_doc.get()));
    EngineRef<IPD_DIBitmap> restored = RenderPageWithAnnots(m_doc.get(), 1);
    EXPECT_TRUE(SamePixels(*before, *restored));
    // The restored annotation belongs to its new page.
    DocumentPtr reloaded = SaveCheckAndReload(m_doc.get(), PathIn("undeleted.pdf"));
    ASSERT_TRUE(reloaded);
    PagePtr page(reloaded->GetPage(1));
    ASSERT_EQ(1, page->GetAnnotList()->Count());
    EXPECT_EQ(PD_ANNOT_SQUARE, page->GetAnnotList()->GetAnnot(0)->GetSubtype());
}

TEST_F(SnapshotTest, ASnapshotOutlivesASaveAndReload)
{
    const int handle = HandleOf(2);
    EngineRef<IPD_DIBitmap> before = RenderPageWithAnnots(m_doc.get(), 2);
    SnapshotPtr snapshot(PDSDK_ClonePageHandler(m_doc.get(), handle));
    const int other[] = {0};
    // Page 2 now shows page 0's content, so what the snapshot has to bring back is no longer on
    // the page when the save runs.
    ASSERT_EQ(PD_OK, Organizer()->ReplacePages(2, 1, m_doc.get(), other, 1));

    // The save drops the page's old content objects; the document takes up the written file.
    const std::string path = PathIn("doc.pdf");
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(0, creator->Attach(m_doc.get(), 2 | 4));
    ASSERT_EQ(PD_SAVE_OK, creator->Save(path.c_str(), nullptr, nullptr));
    // The same document object is closed and loaded from the file just written, so what it held in
    // memory from before the save is not there to help the snapshot.
    m_doc->Close(1);
    ASSERT_EQ(PD_LOAD_OK, m_doc->Load(path.c_str(), 1));

    // The handle dates from before the save and is used on the reloaded document, so the test also
    // needs the page to keep its handle through the save.
    ASSERT_EQ(PD_OK, PDSDK_CopyPageHandler(m_doc.get(), handle, snapshot.get()));
    EngineRef<IPD_DIBitmap> restored = RenderPageWithAnnots(m_doc.get(), 2);
    EXPECT_TRUE(SamePixels(*before, *restored));
}

TEST_F(SnapshotTest, ASnapshotCanBeWrittenManyTimes)
{
    const int handle = HandleOf(0);
    SnapshotPtr snapshot(PDSDK_ClonePageHandler(m_doc.get(), handle));
    // A write back that added to the page instead of replacing its contents would show 2
    // annotations after the first round and 3 after the second.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(PD_OK, Organizer()->SetPageRotation(0, 2));
        ASSERT_EQ(PD_OK, PDSDK_CopyPageHandler(m_doc.get(), handle, snapshot.get()));
        EXPECT_EQ(1, AnnotCount(0));
    }
    PagePtr page(m_doc->GetPage(0));
    EXPECT_EQ(0, page->GetRotation());
}

// Undoing an edit writes the page's snapshot back. Written as a copy of everything the page
// reached, the picture the three pages share came back a second time, still in use, so every
// later save carried it twice; the page must refer to the document's own objects again.
TEST_F(SnapshotTest, WritingBackAddsNoSecondCopyOfWhatThePageShares)
{
    using Edit = void (*)(IPD_Document*, IPD_PageOrganizer*);
    // These edits get the document and organizer as arguments, as they work on a document local to
    // the loop and not on the fixture's.
    const std::pair<const char*, Edit> edits[] = {
        {"crop", [](IPD_Document*, IPD_PageOrganizer* o) { o->SetCropBox(0, FloatRect{20, 20, 200, 150}); }},
        {"replace",
         [](IPD_Document* d, IPD_PageOrganizer* o) {
             const int second[] = {1};
             o->ReplacePages(0, 1, d, second, 1);
         }},
        {"rotation", [](IPD_Document*, IPD_PageOrganizer* o) { o->SetPageRotation(0, 1); }},
    };
    const std::string source = PathIn("shared.pdf");
    WriteFileBytes(source, SharedPictureBook());
    int status = -1;
    DocumentPtr untouched = LoadDocument(source, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    const std::string baseline = PathIn("baseline.pdf");
    // The unedited document goes through the same save as the edited ones below, so that the
    // object counts and sizes differ only by what an edit and its undo leave behind.
    ASSERT_TRUE(SaveCheckAndReload(untouched.get(), baseline));
    const int baselineObjects = QpdfObjectCount(baseline);
    // A count of zero would mean that nothing was measured, and two such counts would agree below.
    ASSERT_GT(baselineObjects, 0);
    const size_t baselineSize = ReadFileBytes(baseline).size();

    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        DocumentPtr document = LoadDocument(source, &status);
        ASSERT_EQ(PD_LOAD_OK, status);
        EngineRef<IPD_DIBitmap> before = RenderPageWithAnnots(document.get(), 0);
        const int handle = PageHandles(document.get())[0];
        SnapshotPtr snapshot(PDSDK_ClonePageHandler(document.get(), handle));
        ASSERT_TRUE(snapshot);
        // The temporary organizer lives until the edit returns.
        edit(document.get(), OrganizerPtr(document->GetPageOrganizer()).get());
        ASSERT_EQ(PD_OK, PDSDK_CopyPageHandler(document.get(), handle, snapshot.get()));

        // The edit's name doubles as the file name (crop.pdf, replace.pdf, rotation.pdf), so names
        // must differ and be fit for a path.
        const std::string saved = PathIn(std::string(name) + ".pdf");
        DocumentPtr reloaded = SaveCheckAndReload(document.get(), saved);
        ASSERT_TRUE(reloaded);
        // The number of objects must match exactly, while the size below may grow by up to 256
        // bytes.
        EXPECT_EQ(baselineObjects, QpdfObjectCount(saved));
        EXPECT_LE(ReadFileBytes(saved).size(), baselineSize + 256);
        // Drawn from the saved file, so the comparison covers the undo and the save together.
        EngineRef<IPD_DIBitmap> restored = RenderPageWithAnnots(reloaded.get(), 0);
        EXPECT_TRUE(SamePixels(*before, *restored));
    }
}

// A save between the edit and its undo compresses the picture stored plain; the snapshot still
// holds it plain, and it is the same picture.
TEST_F(SnapshotTest, ASaveBetweenTheEditAndItsUndoChangesNothingShared)
{
    const std::string path = PathIn("shared.pdf");
    WriteFileBytes(path, SharedPictureBook());
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    const int handle = PageHandles(document.get())[0];
    SnapshotPtr snapshot(PDSDK_ClonePageHandler(document.get(), handle));
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(PD_OK, OrganizerPtr(document->GetPageOrganizer())->SetCropBox(0, FloatRect{20, 20, 200, 150}));
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(0, creator->Attach(document.get(), 2 | 4 | 8));
    ASSERT_EQ(PD_SAVE_OK, creator->Save(path.c_str(), nullptr, nullptr));
    // The reload makes the document hold the shared picture as the save wrote it, which is the
    // state the snapshot is then matched against.
    document->Close(1);
    ASSERT_EQ(PD_LOAD_OK, document->Load(path.c_str(), 1));
    // Counted after the crop is saved and before the undo, so any object the write back adds shows
    // up as a difference.
    const int objectsAfterCrop = QpdfObjectCount(path);

    ASSERT_EQ(PD_OK, PDSDK_CopyPageHandler(document.get(), handle, snapshot.get()));
    const std::string undone = PathIn("undone.pdf");
    ASSERT_TRUE(SaveCheckAndReload(document.get(), undone));
    EXPECT_EQ(objectsAfterCrop, QpdfObjectCount(undone));
    EXPECT_LT(ReadFileBytes(undone).size(), 2 * 30000u);
}

// What changed since the snapshot is copied, not shared: a deleted page comes back into a new
// page object, so its annotation (which names its page) is a new object, while the picture the
// other pages still use stays one.
TEST_F(SnapshotTest, WhatNoLongerMatchesIsCopied)
{
    const std::string source = PathIn("shared.pdf");
    WriteFileBytes(source, SharedPictureBook());
    int status = -1;
    DocumentPtr document = LoadDocument(source, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    EngineRef<IPD_DIBitmap> before = RenderPageWithAnnots(document.get(), 0);
    SnapshotPtr snapshot(PDSDK_ClonePageHandler(document.get(), PageHandles(document.get())[0]));
    ASSERT_TRUE(snapshot);
    OrganizerPtr organizer(document->GetPageOrganizer());
    // The page is gone when the snapshot is written back, so its own objects cannot simply be
    // referred to as they were.
    ASSERT_EQ(PD_OK, organizer->DeletePages(0, 1));
    DocumentPtr placeholder(PDSDK_NewDocument());
    ASSERT_EQ(0, placeholder->CreateNew(1, 1, 1));
    const int first[] = {0};
    // The placeholder goes in at index 0, where the deleted page stood, and its handle is then
    // read from that place.
    ASSERT_EQ(PD_OK, organizer->InsertPages(0, placeholder.get(), first, 1));
    const int newHandle = PageHandles(document.get())[0];
    ASSERT_EQ(PD_OK, PDSDK_CopyPageHandler(document.get(), newHandle, snapshot.get()));

    DocumentPtr reloaded = SaveCheckAndReload(document.get(), PathIn("undeleted.pdf"));
    ASSERT_TRUE(reloaded);
    EXPECT_LT(ReadFileBytes(PathIn("undeleted.pdf")).size(), 2 * 30000u);
    EngineRef<IPD_DIBitmap> restored = RenderPageWithAnnots(reloaded.get(), 0);
    EXPECT_TRUE(SamePixels(*before, *restored));
    // The annotation names the page it now stands on.
    const std::string saved = PathIn("undeleted.pdf");
    PagePtr page(reloaded->GetPage(0));
    // A page's handle is its object number in the file, so qpdf can be asked to print that very
    // object.
    const std::string pageObject = QpdfOutput({"--show-object=" + std::to_string(page->GetHandle()), saved});
    const size_t annots = pageObject.find("/Annots [ ");
    ASSERT_NE(std::string::npos, annots) << pageObject;
    // The searched text is 10 characters long, so the number starts right after it; stoi stops at
    // the space, which makes "12 0 R ]" give 12. This depends on the spacing in qpdf's output.
    const int annotation = std::stoi(pageObject.substr(annots + 10));
    const std::string annotationObject = QpdfOutput({"--show-object=" + std::to_string(annotation), saved});
    // An annotation still naming the deleted page would hold another object number here.
    EXPECT_NE(std::string::npos, annotationObject.find("/P " + std::to_string(page->GetHandle()) + " 0 R"))
        << annotationObject;
}

TEST_F(SnapshotTest, BadHandlesAndNullsGiveStatuses)
{
    EXPECT_EQ(nullptr, PDSDK_ClonePageHandler(nullptr, HandleOf(0)));
    EXPECT_EQ(nullptr, PDSDK_ClonePageHandler(m_doc.get(), 0));
    EXPECT_EQ(nullptr, PDSDK_ClonePageHandler(m_doc.get(), 999999));
    EXPECT_EQ(nullptr, PDSDK_ClonePageHandler(m_doc.get(), 1));  // the catalogue, no page
    // A good snapshot, so that the failures below that pass it are due to the document or the
    // handle.
    SnapshotPtr snapshot(PDSDK_ClonePageHandler(m_doc.get(), HandleOf(0)));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(PD_ERROR, PDSDK_CopyPageHandler(m_doc.get(), HandleOf(0), nullptr));
    EXPECT_EQ(PD_ERROR, PDSDK_CopyPageHandler(m_doc.get(), 999999, snapshot.get()));
    EXPECT_EQ(PD_ERROR, PDSDK_CopyPageHandler(nullptr, HandleOf(0), snapshot.get()));
    // Destroying a null snapshot has to be harmless; there is no status to check, only that the
    // call returns.
    PDSDK_DestroyPageHandlerClone(nullptr);
    m_doc->Close(0);
    // The document object still exists after Close but has no page to write to. The handle is a
    // literal, so that HandleOf need not ask a closed document for its pages.
    EXPECT_EQ(PD_ERROR, PDSDK_CopyPageHandler(m_doc.get(), 3, snapshot.get()));
}

}  // namespace
}  // namespace orvend::test
