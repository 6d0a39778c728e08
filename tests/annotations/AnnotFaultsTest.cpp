// The faults mended on the way: every change that alters the saved file marks the document
// modified, every kind of move and reshape can be undone (also for annotations off the current
// page), several selected polygons never get a vertex they lack, an empty shape leaves nothing
// behind, clipboard data from elsewhere is rebuilt only through the engine's checks, and the
// selected-text pane makes no markup where the document forbids annotating.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>

#include <cmath>

#include "AnnotTestSupport.h"
#include "annotations/AnnotClipboard.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/handlers/AnnotGrips.h"
#include "contracts/CommandIds.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IDocument.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/PageViewFacade.h"
#include "document/view/ViewPage.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Document.h"
#include "engine/PageDictionary.h"
#include "uikit/ProgressPopup.h"

using namespace annot_test;

namespace {

using FixtureAnnot = ShapesFixture;

QString WriteFixture(const QString& name)
{
    return WriteShapesPdf(name);
}

QPoint Middle(CAnnotTab& tab, IPD_Annot* annot, int page = 0)
{
    return AnnotHelpers::DeviceRectOf(tab.Page(page), annot).center();
}

std::vector<PointF> PointsOf(IPD_Annot* annot)
{
    std::vector<PointF> points(size_t(annot->CountPoints()));
    annot->GetPoints(points.data(), int(points.size()));
    return points;
}

IAnnotHandler* HandlerOf(IPD_Annot* annot)
{
    return Host()->GetAnnotHandlerByType(annot->GetSubtype());
}

class AnnotFaultsTest : public testing::Test {
protected:
    void Open(const QString& name)
    {
        tab = std::make_unique<CAnnotTab>(WriteFixture(name));
        ASSERT_TRUE(tab->IsOpen());
        view = tab->View();
        document = tab->Document();
    }
    IPD_Annot* A(FixtureAnnot which) { return tab->Annot(0, int(which)); }

    std::unique_ptr<CAnnotTab> tab;
    COrvEdt_PDFView* view = nullptr;
    COrvendPDFDoc* document = nullptr;
};

}  // namespace

TEST_F(AnnotFaultsTest, TheOpacitySetterMarksTheDocumentModified)
{
    Open(QStringLiteral("opacity.pdf"));
    ASSERT_FALSE(document->IsModified());
    HandlerOf(A(kSquare))->SetOpacity(tab->Page(0), A(kSquare), 0.5f);
    EXPECT_NEAR(A(kSquare)->GetOpacity(), 0.5f, 0.01f);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(AnnotFaultsTest, APasteMarksTheDocumentModified)
{
    Open(QStringLiteral("paste.pdf"));
    Click(view, Middle(*tab, A(kSquare)));
    ASSERT_TRUE(document->IsSelected(A(kSquare)));
    view->ExecuteCommand(cmd::kEditCopy);
    ASSERT_FALSE(document->IsModified());
    view->ExecuteCommand(cmd::kEditPaste);
    EXPECT_EQ(tab->AnnotCount(0), 7);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(AnnotFaultsTest, ArrowKeyMovesMarkTheDocumentModifiedAndUndoOnTheAnnotationsOwnPage)
{
    Open(QStringLiteral("keys.pdf"));
    Click(view, Middle(*tab, A(kSquare)));
    const FloatRect before = A(kSquare)->GetRect();
    Key(view, Qt::Key_Up);
    EXPECT_NEAR(A(kSquare)->GetRect().top, before.top + 1, 0.01);
    EXPECT_TRUE(document->IsModified());

    // The selection stays while the view shows page 2 as the current page: a key moves the
    // selected annotation on page 1, and undo finds it there.
    view->GoToPage(1, 1);
    ASSERT_EQ(view->GetCurrentPageIndex(), 1);
    ASSERT_TRUE(document->IsSelected(A(kSquare)));
    Key(view, Qt::Key_Right);
    EXPECT_NEAR(A(kSquare)->GetRect().left, before.left + 1, 0.01);
    document->GetUndoManager()->Undo();
    EXPECT_NEAR(A(kSquare)->GetRect().left, before.left, 0.01) << "the record names the annotation's page";
}

TEST_F(AnnotFaultsTest, MovingAWholeLineMarksTheDocumentModifiedAndKeepsItsCreationDate)
{
    Open(QStringLiteral("line.pdf"));
    IPD_Annot* line = A(kLine);
    const QPoint on = tab->At(0, 175, 525);
    Click(view, on);
    ASSERT_TRUE(document->IsSelected(line));
    const FloatRect before = line->GetRect();
    Drag(view, on, on + QPoint(30, 0));
    EXPECT_GT(line->GetRect().left, before.left + 10);
    EXPECT_TRUE(document->IsModified());
    EXPECT_STREQ(line->GetDate(1), "D:20200101120000+01'00'");
    EXPECT_STRNE(line->GetDate(0), "D:20200101120000+01'00'");
}

TEST_F(AnnotFaultsTest, DraggingANoteMarksTheDocumentModifiedAndCanBeUndone)
{
    Open(QStringLiteral("note.pdf"));
    IPD_Annot* note = A(kNote);
    const QPoint on = Middle(*tab, note);
    Click(view, on);  // selects; the next press arms the drag
    ASSERT_TRUE(document->IsSelected(note));
    const FloatRect before = note->GetRect();
    Drag(view, on, on + QPoint(40, 40));
    EXPECT_GT(note->GetRect().left, before.left + 10);
    EXPECT_TRUE(document->IsModified());
    document->GetUndoManager()->Undo();
    EXPECT_NEAR(note->GetRect().left, before.left, 0.01);
    EXPECT_NEAR(note->GetRect().top, before.top, 0.01);
}

TEST_F(AnnotFaultsTest, MakingANoteMarksTheDocumentModified)
{
    Open(QStringLiteral("newnote.pdf"));
    view->ExecuteCommand(cmd::kToolNote);
    Click(view, tab->At(0, 450, 650));
    EXPECT_EQ(tab->LastAnnot(0)->GetSubtype(), PD_ANNOT_TEXT);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(document->GetUndoManager()->CanUndo());
}

TEST_F(AnnotFaultsTest, ResizingInkCanBeUndoneStrokeForStroke)
{
    Open(QStringLiteral("ink.pdf"));
    IPD_Annot* ink = A(kInk);
    ASSERT_EQ(ink->CountStrokes(), 2);
    const std::vector<PointF> before = PointsOf(ink);
    const QPoint on = tab->At(0, 150, 250);
    Click(view, on);
    ASSERT_TRUE(document->IsSelected(ink));
    const QRect box = AnnotHelpers::DeviceRectOf(tab->Page(0), ink);
    const QPoint corner(AnnotHelpers::RightEdge(box), AnnotHelpers::BottomEdge(box));
    Drag(view, corner, corner + QPoint(60, 40));
    const std::vector<PointF> resized = PointsOf(ink);
    ASSERT_EQ(resized.size(), before.size());
    EXPECT_GT(resized[2].x, before[2].x + 10) << "the box grew to the right";
    ASSERT_TRUE(document->GetUndoManager()->CanUndo());
    document->GetUndoManager()->Undo();
    EXPECT_EQ(ink->CountStrokes(), 2);
    EXPECT_EQ(PointsOf(ink), before) << "both strokes back exactly";
    document->GetUndoManager()->Redo();
    EXPECT_EQ(PointsOf(ink), resized);
}

TEST_F(AnnotFaultsTest, AnAnnotationMadeOffTheCurrentPageGetsItsUndoRecord)
{
    Open(QStringLiteral("pages.pdf"));
    // The end of page 1 and the start of page 2 in view.
    view->GoToPagePosition(0, 0, 600);
    Settle(view);
    view->ExecuteCommand(cmd::kToolEllipse);
    const QPoint from = tab->At(0, 300, 60);
    const QPoint to = tab->At(1, 400, 760);
    ASSERT_LT(from.y(), view->viewport()->height());
    ASSERT_GT(to.y(), 0);
    const int before = tab->AnnotCount(0);
    Drag(view, from, to);
    ASSERT_EQ(view->GetCurrentPageIndex(), 1) << "released on page 2";
    ASSERT_EQ(tab->LastAnnot(0)->GetSubtype(), PD_ANNOT_CIRCLE) << "made on page 1, where the press was";
    ASSERT_TRUE(document->GetUndoManager()->CanUndo());
    document->GetUndoManager()->Undo();
    EXPECT_EQ(tab->AnnotCount(0), before);
}

TEST_F(AnnotFaultsTest, AVertexDragNeverWritesAVertexAnotherSelectedPolygonLacks)
{
    Open(QStringLiteral("polygons.pdf"));
    IPD_Annot* three = A(kPolygon3);
    IPD_Annot* five = A(kPolygon5);
    const std::vector<PointF> threeBefore = PointsOf(three);
    Click(view, tab->At(0, 350, 520));
    Click(view, tab->At(0, 350, 360), Qt::ControlModifier);
    ASSERT_TRUE(document->IsSelected(three));
    ASSERT_TRUE(document->IsSelected(five));
    // Vertex 4 (the fifth) of the larger polygon.
    const QPoint vertex = tab->At(0, 280, 380);
    Drag(view, vertex, vertex + QPoint(-30, 20));
    EXPECT_EQ(PointsOf(three), threeBefore) << "the three-vertex polygon has no vertex 4";
    EXPECT_LT(PointsOf(five)[4].x, 270);
    document->GetUndoManager()->Undo();
    EXPECT_NEAR(PointsOf(five)[4].x, 280, 0.01);
    EXPECT_EQ(PointsOf(three), threeBefore);
}

TEST_F(AnnotFaultsTest, ASlowPolygonDragThatMovesNothingRecordsNothing)
{
    Open(QStringLiteral("slow.pdf"));
    IPD_Annot* polygon = A(kPolygon3);
    const QPoint on = tab->At(0, 350, 520);
    Click(view, on);
    ASSERT_TRUE(document->IsSelected(polygon));
    ASSERT_LT(view->PageView().GetZoom() * 96.0f / 72.0f, 2.0f) << "one pixel is less than a page unit";
    const FloatRect before = polygon->GetRect();
    Press(view, on);
    for (int i = 1; i <= 20; ++i)
        Move(view, on + QPoint(i, 0), true);
    Release(view, on + QPoint(20, 0));
    // Every step was under a page unit, so nothing moved; an undo step of the whole offset
    // would move the polygon away where the drag left it in place.
    EXPECT_EQ(polygon->GetRect(), before);
    EXPECT_FALSE(document->GetUndoManager()->CanUndo());
}

TEST_F(AnnotFaultsTest, AShapeWhoseBoxEndsEmptyLeavesNoAnnotation)
{
    Open(QStringLiteral("empty.pdf"));
    view->ExecuteCommand(cmd::kToolRectangle);
    const int before = tab->AnnotCount(0);
    const QPoint start = tab->At(0, 450, 450);
    Press(view, start);
    Move(view, start + QPoint(30, 30), true);  // the rectangle is made here
    ASSERT_EQ(tab->AnnotCount(0), before + 1);
    Move(view, start + QPoint(30, 0), true);  // and ends with no height
    Release(view, start + QPoint(30, 0));
    EXPECT_EQ(tab->AnnotCount(0), before);
    EXPECT_FALSE(document->GetUndoManager()->CanUndo());
}

TEST_F(AnnotFaultsTest, ANoteRecolouredCanBeUndone)
{
    Open(QStringLiteral("notecolour.pdf"));
    IPD_Annot* note = A(kNote);
    HandlerOf(note)->SetFillColor(tab->Page(0), note, 0x00FF00);
    int colour = 0;
    note->GetColor(&colour);
    EXPECT_EQ(colour, 0x00FF00);
    EXPECT_TRUE(document->IsModified());
    document->GetUndoManager()->Undo();
    note->GetColor(&colour);
    EXPECT_EQ(colour, 0x00FFFF) << "yellow again";
}

TEST_F(AnnotFaultsTest, ClipboardDataFromElsewhereIsRebuiltOnlyWhereTheEngineAccepts)
{
    Open(QStringLiteral("foreign.pdf"));
    const QString format = QString::fromLatin1(CAnnotClipboard::kMimeType);
    const auto put = [&](const QByteArray& bytes) {
        auto* data = new QMimeData;
        data->setData(format, bytes);
        QApplication::clipboard()->setMimeData(data);
    };
    const int before = tab->AnnotCount(0);
    // Another root, a document type declaration with an entity, and too many bytes: nothing.
    put("<Objects><Annot Subtype=\"Square\" Rect=\"10 10 50 50\"/></Objects>");
    view->ExecuteCommand(cmd::kEditPaste);
    put("<!DOCTYPE Annots [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Annots><Annot Subtype=\"Text\" "
        "Rect=\"10 10 30 30\" Contents=\"&e;\"/></Annots>");
    view->ExecuteCommand(cmd::kEditPaste);
    put(QByteArray(CAnnotClipboard::kMaxClipboardBytes + 1, ' ') + "<Annots/>");
    view->ExecuteCommand(cmd::kEditPaste);
    // A square the engine would rebuild, made too long by blanks: refused for its size alone.
    put("<Annots><Annot Subtype=\"Square\" Rect=\"10 10 50 50\"/>" +
        QByteArray(CAnnotClipboard::kMaxClipboardBytes, ' ') + "</Annots>");
    view->ExecuteCommand(cmd::kEditPaste);
    EXPECT_EQ(tab->AnnotCount(0), before);
    EXPECT_FALSE(document->IsModified());
    // A square and an element the engine refuses: the square alone.
    put("<Annots><Annot Subtype=\"Square\" Rect=\"10 10 50 50\" C=\"1 0 0\"/><Annot Subtype=\"Movie\" "
        "Rect=\"0 0 5 5\"/><Include href=\"/etc/passwd\"/></Annots>");
    view->ExecuteCommand(cmd::kEditPaste);
    ASSERT_EQ(tab->AnnotCount(0), before + 1);
    EXPECT_EQ(tab->LastAnnot(0)->GetSubtype(), PD_ANNOT_SQUARE);
}

// PageHeight from the clipboard moves the pasted annotation only when it is a page's height:
// not a number, infinite, negative, zero or beyond PDF's largest page leaves it in place.
TEST_F(AnnotFaultsTest, AClipboardPageHeightThatIsNoPageHeightMovesNothing)
{
    Open(QStringLiteral("height.pdf"));
    const QString format = QString::fromLatin1(CAnnotClipboard::kMimeType);
    for (const char* height : {"nan", "inf", "-inf", "-800", "0", "1e30", "14401"}) {
        auto* data = new QMimeData;
        data->setData(format, QByteArray("<Annots><Annot Subtype=\"Square\" Rect=\"100 100 150 150\" PageHeight=\"") +
                                  height + "\"/></Annots>");
        QApplication::clipboard()->setMimeData(data);
        const PointF offset = CAnnotClipboard::PasteOffset();
        const int before = tab->AnnotCount(0);
        view->ExecuteCommand(cmd::kEditPaste);
        ASSERT_EQ(tab->AnnotCount(0), before + 1) << height;
        const FloatRect rect = tab->LastAnnot(0)->GetRect();
        EXPECT_NEAR(rect.left, 100 + offset.x, 0.01) << height;
        EXPECT_NEAR(rect.bottom, 100 + offset.y, 0.01) << height;
    }
}

namespace {

// A clipboard of `count` squares in a row.
QByteArray Squares(int count)
{
    QByteArray xml("<Annots>");
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("<Annot Subtype=\"Square\" Rect=\"%1 100 %2 120\"/>").arg(i % 500).arg(i % 500 + 20).toUtf8();
    return xml + "</Annots>";
}

}  // namespace

// 2,000 squares are added in one batch (one reload of the page for all of them, where every
// square used to reload it) behind the progress window.
TEST_F(AnnotFaultsTest, ALargePasteIsOneBatchBehindTheProgressWindow)
{
    Open(QStringLiteral("large-paste.pdf"));
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(CAnnotClipboard::kMimeType), Squares(2000));
    QApplication::clipboard()->setMimeData(data);
    const int before = tab->AnnotCount(0);
    bool progressShown = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            progressShown |= widget->isVisible() && qobject_cast<CProgressPopup*>(widget) != nullptr;
    });
    watch.start();
    const uint64_t reloads = orvend::engine::PageReloadCount();
    view->ExecuteCommand(cmd::kEditPaste);
    watch.stop();
    EXPECT_EQ(orvend::engine::PageReloadCount() - reloads, 1u);
    EXPECT_EQ(tab->AnnotCount(0), before + 2000);
    EXPECT_EQ(document->GetSelectionCount(), 2000);
    EXPECT_TRUE(progressShown);
    // One undo step takes the whole paste back.
    document->GetUndoManager()->Undo();
    EXPECT_EQ(tab->AnnotCount(0), before);
}

// A paste takes at most kMaxPastedAnnots and says that it left the rest.
TEST_F(AnnotFaultsTest, APasteTakesABoundedNumberOfAnnotations)
{
    Open(QStringLiteral("bounded-paste.pdf"));
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(CAnnotClipboard::kMimeType), Squares(CAnnotClipboard::kMaxPastedAnnots + 5));
    QApplication::clipboard()->setMimeData(data);
    const int before = tab->AnnotCount(0);
    QStringList told;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told << box->text();
            box->close();
        }
    });
    closer.start();
    view->ExecuteCommand(cmd::kEditPaste);
    closer.stop();
    EXPECT_EQ(tab->AnnotCount(0), before + CAnnotClipboard::kMaxPastedAnnots);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QString::number(CAnnotClipboard::kMaxPastedAnnots)));
}

namespace {

// The fixture saved again with a user password "" and an owner password, allowing everything but
// what is left out of permissions.
QString ProtectedCopy(const QString& source, const QString& name, int permissions)
{
    Host();  // loads the engine
    const QString path = ScratchPath(name);
    QFile::remove(path);
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    EXPECT_EQ(document->Load(source.toUtf8().constData(), 0), PD_LOAD_OK);
    EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
    creator->Attach(document.get(), PD_CREATE_COMPRESS);
    creator->SetEncryption(permissions, "owner", "", 2, 16, 1);
    EXPECT_EQ(creator->Save(path.toUtf8().constData(), nullptr, nullptr), 0);
    return path;
}

constexpr int kEverything = -4;

}  // namespace

TEST_F(AnnotFaultsTest, TheSelectedTextPaneMakesNoMarkupWhereAnnotatingIsForbidden)
{
    const QString path = ProtectedCopy(WriteFixture(QStringLiteral("plain.pdf")), QStringLiteral("no-annotate.pdf"),
                                       kEverything & ~0x20);
    tab = std::make_unique<CAnnotTab>(path);
    ASSERT_TRUE(tab->IsOpen());
    view = tab->View();
    document = tab->Document();
    int annotate = 1;
    document->GetPermissions(nullptr, nullptr, &annotate, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(annotate, 0);
    view->ExecuteCommand(cmd::kPageBarSelectText);
    Drag(view, tab->At(0, 74, 764), tab->At(0, 170, 764));
    int from = -1, to = -1;
    tab->Page(0)->GetTextSelection(&from, &to);
    ASSERT_GE(from, 0) << "text is selected";
    const int before = tab->AnnotCount(0);
    for (unsigned command : {cmd::kSelectionHighlight, cmd::kSelectionUnderline, cmd::kSelectionStrikeOut,
                             cmd::kSelectionSquiggly, cmd::kSelectionComment})
        Host()->GetCurrentTool()->ExecSelectionCommand(tab->Page(0), command);
    EXPECT_EQ(tab->AnnotCount(0), before);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(AnnotFaultsTest, TheSelectedTextPaneMarksUpWhereAnnotatingIsAllowed)
{
    Open(QStringLiteral("markup.pdf"));
    view->ExecuteCommand(cmd::kPageBarSelectText);
    Drag(view, tab->At(0, 74, 764), tab->At(0, 170, 764));
    const int before = tab->AnnotCount(0);
    Host()->GetCurrentTool()->ExecSelectionCommand(tab->Page(0), cmd::kSelectionHighlight);
    EXPECT_EQ(tab->AnnotCount(0), before + 2) << "the markup and its popup";
    EXPECT_TRUE(document->IsModified());
}

TEST_F(AnnotFaultsTest, DeletingWithoutTheModifyPermissionShowsTheProtectionMessage)
{
    const QString path =
        ProtectedCopy(WriteFixture(QStringLiteral("plain2.pdf")), QStringLiteral("no-modify.pdf"), kEverything & ~0x8);
    tab = std::make_unique<CAnnotTab>(path);
    ASSERT_TRUE(tab->IsOpen());
    view = tab->View();
    document = tab->Document();
    Click(view, Middle(*tab, A(kSquare)));
    ASSERT_TRUE(document->IsSelected(A(kSquare)));
    CModalAnswers answers({Answer(1)});
    Key(view, Qt::Key_Delete);
    EXPECT_EQ(answers.Seen(), QStringList{QStringLiteral("QMessageBox")});
    EXPECT_EQ(tab->AnnotCount(0), 6);
}
