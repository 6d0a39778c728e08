// The annotation undo records on real pages through the engine (no page view: the records then
// find the pages through the engine document), without any window or host.
#include <gtest/gtest.h>

#include "contracts/IUndoManager.h"
#include "document/model/OrvEdt_MultiDocTemplate.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/undo/AnnotAddUndo.h"
#include "document/undo/AnnotBorderWidthUndo.h"
#include "document/undo/AnnotColorUndo.h"
#include "document/undo/AnnotDeleteUndo.h"
#include "document/undo/AnnotFillColorUndo.h"
#include "document/undo/AnnotMoveUndo.h"
#include "document/undo/AnnotReshapeUndo.h"
#include "document/items/AnnotDocItem.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Page.h"
#include "tests/model/ModelTestSupport.h"


namespace {

// Holds page `index` of the document's engine document for the length of a test step.
class PageHold {
public:
    PageHold(COrvendPDFDoc* document, int index) : m_page(document->GetEngineDocument()->GetPage(index)) {}
    IPD_Page* operator->() const { return m_page.get(); }
    IPD_AnnotList* List() const { return m_page->GetAnnotList(); }
    QList<int> Handles() const
    {
        QList<int> handles;
        for (int i = 0; i < List()->Count(); ++i)
            handles << List()->GetAnnot(i)->GetHandle();
        return handles;
    }

private:
    EngineRef<IPD_Page> m_page;
};

class AnnotUndoTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString path = modeltest::ScratchDir("annot-") + "/a.pdf";
        ASSERT_TRUE(modeltest::WritePdf(path, 3));
        document = docTemplate.OpenDocumentFile(path);
        ASSERT_NE(document, nullptr);
    }
    // Adds an annotation of the kind to page 1; returns its handle (and the page's in pageHandle).
    int AddAnnot(int kind, int* pageHandle, FloatRect rect = {20, 20, 80, 60})
    {
        PageHold page(document, 1);
        IPD_Annot* annot = page.List()->CreateAnnot(kind);
        if (kind >= PD_ANNOT_HIGHLIGHT && kind <= PD_ANNOT_STRIKE_OUT) {
            const PointF quad[4] = {{20, 60}, {80, 60}, {20, 20}, {80, 20}};
            annot->SetPoints(quad, 4, 0);
        } else {
            annot->SetRect(rect);
        }
        annot->SetColor(0x0000FF);
        annot->UpdateAppearance();
        *pageHandle = page->GetHandle();
        return annot->GetHandle();
    }
    template <typename Record>
    Record* Make(int annotHandle, int pageHandle, int popupHandle = 0)
    {
        return new Record(document, 1, pageHandle, annotHandle, popupHandle);
    }

    COrvEdt_MultiDocTemplate docTemplate;
    COrvendPDFDoc* document = nullptr;
};

TEST_F(AnnotUndoTest, UndoOfAnAdditionTakesAnnotationAndPopupOffAndRedoPutsThemBackInOrder)
{
    int pageHandle = 0;
    const int first = AddAnnot(PD_ANNOT_SQUARE, &pageHandle);
    const int annot = AddAnnot(PD_ANNOT_CIRCLE, &pageHandle);
    int popup = 0;
    {
        PageHold page(document, 1);
        IPD_Annot* popupAnnot = page.List()->CreateAnnot(PD_ANNOT_POPUP);
        popupAnnot->SetRect({100, 100, 200, 200});
        page.List()->GetAnnotByHandle(annot)->SetPopup(popupAnnot);
        popup = popupAnnot->GetHandle();
    }
    document->GetUndoManager()->Add(Make<CAnnotAddUndo>(annot, pageHandle, popup));
    document->GetUndoManager()->Undo();
    EXPECT_EQ(PageHold(document, 1).Handles(), QList<int>{first});
    document->GetUndoManager()->Redo();
    EXPECT_EQ(PageHold(document, 1).Handles(), (QList<int>{first, annot, popup}));
}

TEST_F(AnnotUndoTest, UndoOfADeletionPutsTheAnnotationBackAtTheEnd)
{
    int pageHandle = 0;
    const int deleted = AddAnnot(PD_ANNOT_SQUARE, &pageHandle);
    const int other = AddAnnot(PD_ANNOT_CIRCLE, &pageHandle);
    PageHold(document, 1).List()->DetachAnnot(deleted);
    auto* record = Make<CAnnotDeleteUndo>(deleted, pageHandle);
    record->Undo();
    EXPECT_EQ(PageHold(document, 1).Handles(), (QList<int>{other, deleted}));
    record->Redo();
    EXPECT_EQ(PageHold(document, 1).Handles(), QList<int>{other});
    record->Release();
}

TEST_F(AnnotUndoTest, TheRecordFindsItsPageByHandleAfterThePageMoved)
{
    int pageHandle = 0;
    const int annot = AddAnnot(PD_ANNOT_SQUARE, &pageHandle);
    auto* record = Make<CAnnotAddUndo>(annot, pageHandle);
    ASSERT_EQ(document->MovePages(0, {1}), 1);  // page 1 is now page 0
    record->Undo();
    EXPECT_TRUE(PageHold(document, 0).Handles().isEmpty());
    record->Redo();
    EXPECT_EQ(PageHold(document, 0).Handles(), QList<int>{annot});
    record->Release();
}

TEST_F(AnnotUndoTest, MoveAndReshapeGoBackAndForth)
{
    int pageHandle = 0;
    const int annot = AddAnnot(PD_ANNOT_SQUARE, &pageHandle);
    const auto rect = [&] { return PageHold(document, 1).List()->GetAnnotByHandle(annot)->GetRect(); };
    const FloatRect start = rect();
    {
        PageHold(document, 1).List()->GetAnnotByHandle(annot)->MoveBy(10, -5);
    }
    auto* move = Make<CAnnotMoveUndo>(annot, pageHandle);
    move->SetOffset(10, -5);
    move->Undo();
    EXPECT_NEAR(rect().left, start.left, 0.01);
    EXPECT_NEAR(rect().bottom, start.bottom, 0.01);
    move->Redo();
    EXPECT_NEAR(rect().left, start.left + 10, 0.01);
    move->Release();

    auto* still = Make<CAnnotMoveUndo>(annot, pageHandle);  // offsets 0: nothing moves
    const FloatRect before = rect();
    still->Undo();
    EXPECT_EQ(rect(), before);
    still->Release();

    auto* reshape = Make<CAnnotReshapeUndo>(annot, pageHandle);
    reshape->SetPoints({{0, 0}, {50, 50}}, {{10, 10}, {100, 90}});
    reshape->Redo();
    EXPECT_NEAR(rect().right, 100, 0.5);
    reshape->Undo();
    EXPECT_NEAR(rect().right, 50, 0.5);
    reshape->Release();
}

TEST_F(AnnotUndoTest, ColourRecordsChangeOnlyTheKindsThatHaveThatColour)
{
    struct Case {
        int kind;
        bool colourChanges;  // CAnnotColorUndo
        bool fillSetsColour;  // CAnnotFillColorUndo on a markup
        bool fillSetsInterior;  // CAnnotFillColorUndo on a closed shape
    };
    const Case cases[] = {
        {PD_ANNOT_TEXT, false, false, false},
        {PD_ANNOT_HIGHLIGHT, false, true, false},
        {PD_ANNOT_SQUARE, true, false, true},
        {PD_ANNOT_INK, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        int pageHandle = 0;
        const int annot = AddAnnot(c.kind, &pageHandle);
        const auto colour = [&] {
            int value = -1;
            PageHold(document, 1).List()->GetAnnotByHandle(annot)->GetColor(&value);
            return value;
        };
        const auto interior = [&] {
            int value = -1;
            PageHold(document, 1).List()->GetAnnotByHandle(annot)->GetInteriorColor(&value);
            return value;
        };
        auto* record = Make<CAnnotColorUndo>(annot, pageHandle);
        record->SetColors(c.kind, 0x00FF00, 0x0000FF);
        record->Undo();
        EXPECT_EQ(colour(), c.colourChanges ? 0x00FF00 : 0x0000FF);
        record->Release();

        auto* fill = Make<CAnnotFillColorUndo>(annot, pageHandle);
        fill->SetColors(c.kind, 0x123456, 0x654321);
        fill->Redo();
        if (c.fillSetsColour) {
            EXPECT_EQ(colour(), 0x654321);
        }
        if (c.fillSetsInterior) {
            EXPECT_EQ(interior(), 0x654321);
        }
        fill->Release();
    }
}

TEST_F(AnnotUndoTest, BorderWidthRecordChangesLinesAndShapes)
{
    int pageHandle = 0;
    const int annot = AddAnnot(PD_ANNOT_SQUARE, &pageHandle);
    auto* record = Make<CAnnotBorderWidthUndo>(annot, pageHandle);
    record->SetWidths(PD_ANNOT_SQUARE, 1, 4);
    record->Redo();
    EXPECT_EQ(PageHold(document, 1).List()->GetAnnotByHandle(annot)->GetBorderWidth(), 4);
    record->Undo();
    EXPECT_EQ(PageHold(document, 1).List()->GetAnnotByHandle(annot)->GetBorderWidth(), 1);
    record->Release();
}

TEST_F(AnnotUndoTest, MissingObjectsEndTheStepQuietly)
{
    int pageHandle = 0;
    const int kept = AddAnnot(PD_ANNOT_SQUARE, &pageHandle);
    const QList<int> before = PageHold(document, 1).Handles();
    ASSERT_EQ(before, QList<int>{kept});
    document->SetModified(0);

    // A page that is not there (index and handle), and an annotation its page no longer has:
    // undo and redo change nothing and leave the document unmodified.
    auto* noPage = new CAnnotAddUndo(document, 7, 12345, kept, 0);
    auto* noAnnot = Make<CAnnotDeleteUndo>(999, pageHandle);
    for (IUndoItem* record : {static_cast<IUndoItem*>(noPage), static_cast<IUndoItem*>(noAnnot)}) {
        record->Undo();
        record->Redo();
        record->Release();
    }
    auto* noDocument = new CAnnotDeleteUndo(nullptr, 0, 1, 2, 0);
    noDocument->Undo();
    noDocument->Release();

    EXPECT_EQ(PageHold(document, 1).Handles(), before);
    EXPECT_EQ(document->GetPageCount(), 3);
    EXPECT_EQ(document->IsModified(), 0);
}

TEST(AnnotDocItemTest, ItemsAreAnnotsWithTheirHandlerName)
{
    EXPECT_EQ(AnnotTypeToHandlerName(PD_ANNOT_CIRCLE), QStringLiteral("Annot_Ellipse"));
    EXPECT_EQ(AnnotTypeToHandlerName(PD_ANNOT_CARET), QStringLiteral("Annot_Comment"));
    EXPECT_EQ(AnnotTypeToHandlerName(PD_ANNOT_STAMP), QString());
    CAnnotDocItem item(nullptr, nullptr);
    item.SetHandlerName(QStringLiteral("Annot_Rect"));
    IDocItem* clone = item.Clone();
    EXPECT_EQ(clone->GetTypeName(), QStringLiteral("Annot"));
    EXPECT_EQ(clone->GetHandlerName(), QStringLiteral("Annot_Rect"));
    clone->Release();
}

}  // namespace
