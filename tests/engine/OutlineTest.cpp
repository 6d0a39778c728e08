// The outline: reading bookmarks, editing them, and what a saved file holds afterwards (checked
// by qpdf, by MuPDF's own outline reader and by walking the links of the saved file).
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cmath>
#include <functional>

#include "engine/EngineContext.h"
#include "engine/IPD_Bookmark.h"
#include "engine/IPD_Outline.h"
#include "tests/engine/DocumentTestSupport.h"
#include "tests/engine/OrganizerTestSupport.h"

namespace orvend::test {
namespace {

using OutlinePtr = EngineRef<IPD_Outline>;
using BookmarkPtr = EngineRef<IPD_Bookmark>;

// Three pages, and an outline of every kind of destination:
//   Chapter 1 (open)  -> page 0 XYZ 10 290 1.5
//     Section 1.1     -> named destination sec11: page 1 XYZ 0 200 null
//     Section 1.2     -> GoTo action: page 2 Fit
//   Üni (closed)      -> page number 2 FitH 150
//     Deep            -> page 1 XYZ null null 0
std::string OutlinedPdf()
{
    return BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R /Names << /Dests 12 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 201 300] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 202 300] >>",
        "<< /Type /Outlines /First 7 0 R /Last 10 0 R /Count 4 >>",
        "<< /Title (Chapter 1) /Parent 6 0 R /Next 10 0 R /First 8 0 R /Last 9 0 R /Count 2 "
        "/Dest [3 0 R /XYZ 10 290 1.5] >>",
        "<< /Title (Section 1.1) /Parent 7 0 R /Next 9 0 R /Dest (sec11) >>",
        "<< /Title (Section 1.2) /Parent 7 0 R /Prev 8 0 R /A << /S /GoTo /D [5 0 R /Fit] >> >>",
        "<< /Title <FEFF00DC006E0069> /Parent 6 0 R /Prev 7 0 R /First 11 0 R /Last 11 0 R /Count -1 "
        "/Dest [2 /FitH 150] >>",
        "<< /Title (Deep) /Parent 10 0 R /Dest [4 0 R /XYZ null null 0] >>",
        "<< /Names [(sec11) [4 0 R /XYZ 0 200 null]] >>",
    });
}

// The tree as text: titles, children in brackets, e.g. "A[B,C],D".
std::string Dump(IPD_Outline* outline, IPD_Bookmark* parent = nullptr)
{
    std::string text;
    for (BookmarkPtr item(outline->GetFirstChild(parent)); item; item.reset(outline->GetNextSibling(item.get()))) {
        if (!text.empty())
            text += ",";
        text += item->GetTitle();
        const std::string children = Dump(outline, item.get());
        if (!children.empty())
            text += "[" + children + "]";
    }
    return text;
}

// The bookmark at a path of child positions from the top level ({1, 0}: first child of the second
// top-level item).
BookmarkPtr At(IPD_Outline* outline, std::vector<int> path)
{
    BookmarkPtr item;
    for (int position : path) {
        item.reset(outline->GetFirstChild(item.get()));
        for (int i = 0; item && i < position; ++i)
            item.reset(outline->GetNextSibling(item.get()));
        if (!item)
            return nullptr;
    }
    return item;
}

// MuPDF's own reading of a saved file's outline: titles and pages in the same text form (MuPDF
// gives page 0 to an item without destination).
std::string DumpWithMuPdf(const std::string& path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    std::string text;
    fz_document* doc = nullptr;
    fz_outline* outline = nullptr;
    fz_var(doc);
    fz_var(outline);
    fz_try(ctx)
    {
        doc = fz_open_document(ctx, path.c_str());
        outline = fz_load_outline(ctx, doc);
        std::function<std::string(fz_outline*)> walk = [&](fz_outline* item) {
            std::string level;
            for (; item; item = item->next) {
                if (!level.empty())
                    level += ",";
                level += std::string(item->title ? item->title : "") + "@" + std::to_string(item->page.page);
                if (item->down)
                    level += "[" + walk(item->down) + "]";
            }
            return level;
        };
        text = walk(outline);
    }
    fz_always(ctx)
    {
        fz_drop_outline(ctx, outline);
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx)
    {
        text = "error";
    }
    return text;
}

// Walks the saved file's outline links and reports every inconsistency: /Parent, /Prev, /Last,
// and /Count (visible descendants, negative when closed; the outline dictionary's total).
std::string CheckLinks(const std::string& path)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    std::string problems;
    pdf_document* doc = nullptr;
    fz_var(doc);
    fz_try(ctx)
    {
        doc = pdf_open_document(ctx, path.c_str());
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Outlines");
        // Returns the number of items visible below node when it is open.
        std::function<int(pdf_obj*, bool)> check = [&](pdf_obj* node, bool isRoot) -> int {
            int visible = 0;
            pdf_obj* previous = nullptr;
            int steps = 0;
            for (pdf_obj* item = pdf_dict_get(ctx, node, PDF_NAME(First)); item;
                 item = pdf_dict_get(ctx, item, PDF_NAME(Next))) {
                if (++steps > 1000)
                    return problems += "loop;", visible;
                if (pdf_to_num(ctx, pdf_dict_get(ctx, item, PDF_NAME(Parent))) != pdf_to_num(ctx, node))
                    problems += "parent;";
                if (pdf_to_num(ctx, pdf_dict_get(ctx, item, PDF_NAME(Prev))) != pdf_to_num(ctx, previous))
                    problems += "prev;";
                const int below = check(item, false);
                const int count = pdf_dict_get_int(ctx, item, PDF_NAME(Count));
                const bool hasChildren = pdf_dict_get(ctx, item, PDF_NAME(First)) != nullptr;
                if (hasChildren ? std::abs(count) != below : pdf_dict_get(ctx, item, PDF_NAME(Count)) != nullptr)
                    problems += "count;";
                visible += 1 + (count > 0 ? below : 0);
                previous = item;
            }
            if (pdf_to_num(ctx, pdf_dict_get(ctx, node, PDF_NAME(Last))) != pdf_to_num(ctx, previous))
                problems += "last;";
            if (isRoot && pdf_dict_get_int(ctx, node, PDF_NAME(Count)) != visible)
                problems += "total;";
            return visible;
        };
        if (root)
            check(root, true);
    }
    fz_always(ctx)
    {
        pdf_drop_document(ctx, doc);
    }
    fz_catch(ctx)
    {
        problems += "error;";
    }
    return problems;
}

class OutlineTest : public EngineDocumentTest {
protected:
    DocumentPtr Open(const std::string& bytes)
    {
        WriteFileBytes(PathIn("in.pdf"), bytes);
        int status = -1;
        DocumentPtr document = LoadDocument(PathIn("in.pdf"), &status);
        EXPECT_EQ(PD_LOAD_OK, status);
        return document;
    }
};

TEST_F(OutlineTest, ReadsTitlesChildrenAndOpenState)
{
    DocumentPtr document = Open(OutlinedPdf());
    OutlinePtr outline(document->GetOutline());
    ASSERT_TRUE(outline);
    EXPECT_EQ("Chapter 1[Section 1.1,Section 1.2],\xC3\x9Cni[Deep]", Dump(outline.get()));
    EXPECT_EQ(1, At(outline.get(), {0})->IsOpen());
    EXPECT_EQ(0, At(outline.get(), {1})->IsOpen());
    EXPECT_EQ(0, At(outline.get(), {0, 0})->IsOpen());  // no children
}

struct DestinationCase {
    const char* name;
    std::vector<int> path;
    PD_Destination expected;
};

class ReadDestination : public OutlineTest, public testing::WithParamInterface<DestinationCase> {};

TEST_P(ReadDestination, GivesPageKindAndValues)
{
    DocumentPtr document = Open(OutlinedPdf());
    OutlinePtr outline(document->GetOutline());
    const DestinationCase& c = GetParam();
    BookmarkPtr item = At(outline.get(), c.path);
    ASSERT_TRUE(item);
    PD_Destination dest;
    ASSERT_EQ(0, item->GetDestination(&dest, document.get()));
    EXPECT_EQ(c.expected.pageIndex, dest.pageIndex);
    EXPECT_EQ(c.expected.kind, dest.kind);
    for (int i = 0; i < 4; ++i) {
        if (std::isnan(c.expected.values[i]))
            EXPECT_TRUE(std::isnan(dest.values[i])) << i;
        else
            EXPECT_FLOAT_EQ(c.expected.values[i], dest.values[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outline, ReadDestination,
    testing::Values(DestinationCase{"explicitXyz", {0}, {0, PD_DEST_XYZ, {10, 290, 1.5f, 0}}},
                    DestinationCase{"namedDestination", {0, 0}, {1, PD_DEST_XYZ, {0, 200, NAN, 0}}},
                    DestinationCase{"goToAction", {0, 1}, {2, PD_DEST_FIT, {0, 0, 0, 0}}},
                    DestinationCase{"pageNumberInsteadOfObject", {1}, {2, PD_DEST_FITH, {150, 0, 0, 0}}},
                    DestinationCase{"nullCoordinatesKeep", {1, 0}, {1, PD_DEST_XYZ, {NAN, NAN, 0, 0}}}),
    [](const testing::TestParamInfo<DestinationCase>& info) { return std::string(info.param.name); });

TEST_F(OutlineTest, EditsSurviveSaveAndReadBackByMuPdf)
{
    DocumentPtr document = Open(OutlinedPdf());
    {
        OutlinePtr outline(document->GetOutline());
        // Add a top-level item after Chapter 1, a child of it, rename, move Section 1.2 under
        // Üni after Deep, delete Section 1.1, set a destination.
        BookmarkPtr chapter1 = At(outline.get(), {0});
        BookmarkPtr added(outline->InsertBookmark("Added", nullptr, chapter1.get()));
        ASSERT_TRUE(added);
        BookmarkPtr child(outline->InsertBookmark("Child", added.get(), nullptr));
        ASSERT_TRUE(child);
        EXPECT_EQ(0, child->SetDestination(PD_Destination{2, PD_DEST_XYZ, {5, 250, 2, 0}}, document.get()));
        EXPECT_EQ(0, added->SetTitle("Added \xE4\xB8\xAD"));  // a Chinese character
        BookmarkPtr section12 = At(outline.get(), {0, 1});
        BookmarkPtr uni = At(outline.get(), {2});
        BookmarkPtr deep = At(outline.get(), {2, 0});
        EXPECT_EQ(0, outline->MoveBookmark(section12.get(), uni.get(), deep.get()));
        EXPECT_EQ(0, outline->DeleteBookmark(At(outline.get(), {0, 0}).get()));
        EXPECT_EQ("Chapter 1,Added \xE4\xB8\xAD[Child],\xC3\x9Cni[Deep,Section 1.2]", Dump(outline.get()));
    }
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    ASSERT_TRUE(saved);
    EXPECT_EQ("", CheckLinks(PathIn("out.pdf")));
    EXPECT_EQ("Chapter 1@0,Added \xE4\xB8\xAD@0[Child@2],\xC3\x9Cni@2[Deep@1,Section 1.2@2]",
              DumpWithMuPdf(PathIn("out.pdf")));
    OutlinePtr outline(saved->GetOutline());
    EXPECT_EQ("Chapter 1,Added \xE4\xB8\xAD[Child],\xC3\x9Cni[Deep,Section 1.2]", Dump(outline.get()));
    PD_Destination dest;
    ASSERT_EQ(0, At(outline.get(), {1, 0})->GetDestination(&dest, saved.get()));
    EXPECT_EQ(2, dest.pageIndex);
    EXPECT_FLOAT_EQ(250, dest.values[1]);
    EXPECT_FLOAT_EQ(2, dest.values[2]);
}

TEST_F(OutlineTest, DocumentWithoutOutlineGetsOne)
{
    WriteBlankPdf(PathIn("blank.pdf"), 2);
    int status = -1;
    DocumentPtr document = LoadDocument(PathIn("blank.pdf"), &status);
    OutlinePtr outline(document->GetOutline());
    ASSERT_TRUE(outline);
    EXPECT_EQ("", Dump(outline.get()));
    BookmarkPtr first(outline->InsertBookmark("First", nullptr, nullptr));
    BookmarkPtr second(outline->InsertBookmark("Second", nullptr, nullptr));
    BookmarkPtr inner(outline->InsertBookmark("Inner", first.get(), nullptr));
    ASSERT_TRUE(first && second && inner);
    EXPECT_EQ("First[Inner],Second", Dump(outline.get()));
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    EXPECT_EQ("", CheckLinks(PathIn("out.pdf")));
    EXPECT_EQ("First@0[Inner@0],Second@0", DumpWithMuPdf(PathIn("out.pdf")));
}

TEST_F(OutlineTest, DeletingEveryItemLeavesAValidEmptyOutline)
{
    DocumentPtr document = Open(OutlinedPdf());
    OutlinePtr outline(document->GetOutline());
    while (BookmarkPtr first = BookmarkPtr(outline->GetFirstChild(nullptr)))
        ASSERT_EQ(0, outline->DeleteBookmark(first.get()));
    EXPECT_EQ("", Dump(outline.get()));
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    EXPECT_EQ("", CheckLinks(PathIn("out.pdf")));
    EXPECT_EQ("", DumpWithMuPdf(PathIn("out.pdf")));
}

// Each case makes one bookmark operation that must be refused and leave the tree as it was.
struct Refusal {
    const char* name;
    std::function<int(IPD_Outline*, IPD_Document*)> attempt;  // 0 when the engine accepted
};

class RefusedEdit : public OutlineTest, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusedEdit, ChangesNothing)
{
    DocumentPtr document = Open(OutlinedPdf());
    OutlinePtr outline(document->GetOutline());
    const std::string before = Dump(outline.get());
    EXPECT_NE(0, GetParam().attempt(outline.get(), document.get()));
    EXPECT_EQ(before, Dump(outline.get()));
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    EXPECT_EQ("", CheckLinks(PathIn("out.pdf")));
}

int Status(IPD_Bookmark* made)
{
    BookmarkPtr owned(made);
    return owned ? 0 : -1;
}

INSTANTIATE_TEST_SUITE_P(
    Outline, RefusedEdit,
    testing::Values(Refusal{"moveOntoItself",
                            [](IPD_Outline* o, IPD_Document*) {
                                return o->MoveBookmark(At(o, {0}).get(), At(o, {0}).get(), nullptr);
                            }},
                    Refusal{"moveIntoOwnChild",
                            [](IPD_Outline* o, IPD_Document*) {
                                return o->MoveBookmark(At(o, {0}).get(), At(o, {0, 1}).get(), nullptr);
                            }},
                    Refusal{"moveIntoOwnGrandchild",
                            [](IPD_Outline* o, IPD_Document*) {
                                BookmarkPtr deep = At(o, {1, 0});
                                Status(o->InsertBookmark("grandchild", deep.get(), nullptr));
                                // Inserted and then refused: undo the insertion for the comparison.
                                BookmarkPtr grandchild = At(o, {1, 0, 0});
                                const int moved = o->MoveBookmark(At(o, {1}).get(), grandchild.get(), nullptr);
                                o->DeleteBookmark(grandchild.get());
                                return moved;
                            }},
                    Refusal{"moveAfterItself",
                            [](IPD_Outline* o, IPD_Document*) {
                                return o->MoveBookmark(At(o, {0}).get(), nullptr, At(o, {0}).get());
                            }},
                    Refusal{"predecessorOfAnotherParent",
                            [](IPD_Outline* o, IPD_Document*) {
                                return o->MoveBookmark(At(o, {1}).get(), nullptr, At(o, {0, 0}).get());
                            }},
                    Refusal{"insertAfterPredecessorOfAnotherParent",
                            [](IPD_Outline* o, IPD_Document*) {
                                return Status(o->InsertBookmark("x", nullptr, At(o, {0, 1}).get()));
                            }},
                    Refusal{"insertWithoutTitle",
                            [](IPD_Outline* o, IPD_Document*) {
                                return Status(o->InsertBookmark(nullptr, nullptr, nullptr));
                            }},
                    Refusal{"insertUnderDeletedItem",
                            [](IPD_Outline* o, IPD_Document*) {
                                BookmarkPtr added(o->InsertBookmark("gone", nullptr, nullptr));
                                o->DeleteBookmark(added.get());
                                return Status(o->InsertBookmark("x", added.get(), nullptr));
                            }},
                    Refusal{"deleteTwice",
                            [](IPD_Outline* o, IPD_Document*) {
                                BookmarkPtr added(o->InsertBookmark("gone", nullptr, nullptr));
                                o->DeleteBookmark(added.get());
                                return o->DeleteBookmark(added.get());
                            }},
                    Refusal{"destinationPageOutOfRange",
                            [](IPD_Outline* o, IPD_Document* d) {
                                return At(o, {0})->SetDestination(PD_Destination{3, PD_DEST_XYZ, {0, 0, 0, 0}}, d);
                            }},
                    Refusal{"bookmarkOfAnotherDocument",
                            [](IPD_Outline* o, IPD_Document*) {
                                DocumentPtr other(PDSDK_NewDocument());
                                other->CreateNew(100, 100, 1);
                                OutlinePtr otherOutline(other->GetOutline());
                                BookmarkPtr foreign(otherOutline->InsertBookmark("foreign", nullptr, nullptr));
                                return o->MoveBookmark(foreign.get(), nullptr, nullptr);
                            }}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(OutlineTest, BrokenOutlineIsReadUpToTheBreakAndWrittenWhole)
{
    // B's /Next leads back to A, and A names itself as its first child.
    DocumentPtr document = Open(BuildPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
        "<< /Type /Outlines /First 5 0 R /Last 5 0 R /Count 9 >>",
        "<< /Title (A) /Next 6 0 R /First 5 0 R /Count 3 >>",
        "<< /Title (B) /Next 5 0 R /Prev 6 0 R >>",
    }));
    OutlinePtr outline(document->GetOutline());
    EXPECT_EQ("A,B", Dump(outline.get()));
    BookmarkPtr added(outline->InsertBookmark("C", At(outline.get(), {1}).get(), nullptr));
    ASSERT_TRUE(added);
    EXPECT_EQ("A,B[C]", Dump(outline.get()));
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    EXPECT_EQ("", CheckLinks(PathIn("out.pdf")));
    EXPECT_EQ("A@0,B@0[C@0]", DumpWithMuPdf(PathIn("out.pdf")));
}

TEST_F(OutlineTest, OpenCountsFollowMovesBetweenOpenAndClosedItems)
{
    DocumentPtr document = Open(OutlinedPdf());
    OutlinePtr outline(document->GetOutline());
    // Chapter 1 is open with two children; moving Üni (closed, one child) into it makes three
    // visible children of Chapter 1 and a top-level total of 4.
    EXPECT_EQ(0, outline->MoveBookmark(At(outline.get(), {1}).get(), At(outline.get(), {0}).get(), nullptr));
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    EXPECT_EQ("", CheckLinks(PathIn("out.pdf")));
    EXPECT_EQ("Chapter 1@0[Section 1.1@1,Section 1.2@2,\xC3\x9Cni@2[Deep@1]]", DumpWithMuPdf(PathIn("out.pdf")));
}

TEST_F(OutlineTest, SharedTreeAcrossOutlineObjectsAndTakingTheFileUpAgain)
{
    DocumentPtr document = Open(OutlinedPdf());
    OutlinePtr first(document->GetOutline());
    OutlinePtr second(document->GetOutline());
    BookmarkPtr added(first->InsertBookmark("Added", nullptr, nullptr));
    EXPECT_EQ(Dump(first.get()), Dump(second.get()));

    // Save over the file and take it up again, as the program's save does; the same bookmark
    // objects keep working on the new file.
    CreatorPtr creator(PDSDK_NewCreator());
    ASSERT_EQ(0, creator->Attach(document.get(), 4));
    ASSERT_EQ(PD_SAVE_OK, creator->Save(PathIn("in.pdf").c_str(), nullptr, nullptr));
    document->Close(1);
    ASSERT_EQ(PD_LOAD_OK, document->Load(PathIn("in.pdf").c_str(), 1));
    EXPECT_EQ(0, added->SetTitle("Renamed after save"));
    EXPECT_EQ(0, second->MoveBookmark(added.get(), nullptr, nullptr));
    DocumentPtr saved = SaveCheckAndReload(document.get(), PathIn("out.pdf"));
    EXPECT_EQ("", CheckLinks(PathIn("out.pdf")));
    OutlinePtr reread(saved->GetOutline());
    EXPECT_EQ("Chapter 1[Section 1.1,Section 1.2],\xC3\x9Cni[Deep],Renamed after save", Dump(reread.get()));
}

TEST_F(OutlineTest, BookmarksOfAClosedDocumentAnswerEmpty)
{
    DocumentPtr document = Open(OutlinedPdf());
    OutlinePtr outline(document->GetOutline());
    BookmarkPtr chapter1 = At(outline.get(), {0});
    document->Close(0);
    EXPECT_STREQ("", chapter1->GetTitle());
    EXPECT_NE(0, chapter1->SetTitle("x"));
    PD_Destination dest;
    EXPECT_NE(0, chapter1->GetDestination(&dest, nullptr));
    EXPECT_EQ(nullptr, outline->GetFirstChild(nullptr));
    EXPECT_EQ(nullptr, outline->InsertBookmark("x", nullptr, nullptr));
    document.reset();  // released before its bookmarks: they still answer empty
    EXPECT_STREQ("", chapter1->GetTitle());
    EXPECT_NE(0, outline->DeleteBookmark(chapter1.get()));
}

}  // namespace
}  // namespace orvend::test
