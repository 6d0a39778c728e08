// Cropping through the running program: the Edit tab's crop button opens the crop dialog, which
// is answered with real input; the crop is undone and redone through the tool pane. The dialog's
// refusals and the command path's own checks are tried on the dialog and the operation directly.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

#include "common/PdfBuilder.h"
#include "contracts/CommandIds.h"
#include "contracts/IUndoManager.h"
#include "document/model/OrvendPDFDoc.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Page.h"
#include "common/MainFrameTestSupport.h"
#include "pages/CropPageDlg.h"
#include "pages/CropPreviewWnd.h"
#include "pages/CropUnits.h"
#include "pages/PageCropOperation.h"

using namespace mainframe_test;

namespace {

// Page boxes are in points, 72 to the inch of 25.4 mm; 10 mm come to about 28.35 points.
constexpr float kMmToPoints = 72.0f / 25.4f;

// Pages 612 × 792 with a text line each; page 3 (index 2) has a crop box 72 points inside.
QString WriteNumberedBook(const QString& name, int pages)
{
    // The position in this list gives the object number, starting at 1: catalog, page tree, font.
    // The page tree stays blank for now because its list of kids is only complete after the loop.
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        // Each page adds two objects, itself and its content, in that order. Index 2 is therefore
        // object 8 with its text in object 9; another object pushed in between would break these
        // references.
        kids += std::to_string(4 + 2 * i) + " 0 R ";
        const std::string crop = i == 2 ? " /CropBox [72 72 540 720]" : "";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + crop +
                          " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i) +
                          " 0 R >>");
        const std::string content = "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(i + 1) + ") Tj ET";
        // Length counts the content alone, without the line breaks that set it off from the stream
        // keywords.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>";
    const QString path = ScratchPath(name);
    EXPECT_TRUE(orvend::test::WritePdf(path.toStdString(), objects));
    return path;
}

FloatRect CropBoxOf(IDocument* document, int page)
{
    // A page the engine does not hand out gives a default rectangle instead of an access through
    // null.
    EngineRef<IPD_Page> engine(document->GetEngineDocument()->GetPage(page));
    return engine ? engine->GetCropBox() : FloatRect{};
}

void ExpectNear(const FloatRect& a, const FloatRect& b, int page)
{
    // 0.05 point is under 0.02 mm: room for rounding in the unit conversions, yet far below the
    // margins tried here. The message counts pages from one, like the text printed on them.
    EXPECT_NEAR(a.left, b.left, 0.05) << "page " << page + 1;
    EXPECT_NEAR(a.bottom, b.bottom, 0.05) << "page " << page + 1;
    EXPECT_NEAR(a.right, b.right, 0.05) << "page " << page + 1;
    EXPECT_NEAR(a.top, b.top, 0.05) << "page " << page + 1;
}

class CropTest : public CRunningProgram {
protected:
    // With fewer than three pages, the book has no page with a crop box of its own.
    IDocument* OpenBook(int pages = 8)
    {
        OpenWithKeys(WriteNumberedBook(QStringLiteral("book.pdf"), pages));
        return ActiveDocument();
    }
    QList<FloatRect> CropBoxes(IDocument* document)
    {
        QList<FloatRect> boxes;
        for (int i = 0; i < document->GetPageCount(); ++i)
            boxes.append(CropBoxOf(document, i));
        return boxes;
    }
};

// Types text into a widget as the keyboard would, replacing what it holds.
void TypeInto(QWidget* widget, const QString& text)
{
    widget->setFocus();
    // Selects the present text so that the first key replaces it; otherwise the new characters
    // would join the old ones.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(widget, text);
}

TEST_F(CropTest, CropsTheChosenPagesByMarginsInMillimetresThenUndoesAndRedoes)
{
    IDocument* document = OpenBook();
    ASSERT_NE(document, nullptr);
    const QList<FloatRect> before = CropBoxes(document);
    // A failed ASSERT inside the lambda leaves only the lambda, so this flag tells the test
    // whether the dialog was answered to the end.
    bool answered = false;
    // Set up before the click that opens the dialog, since the test goes on only after the dialog
    // has been dealt with.
    AnswerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CCropPageDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Millimetres from the unit list, chosen with the keyboard.
        dialog->UnitBox()->setFocus();
        QTest::keyClick(dialog->UnitBox(), Qt::Key_End);
        // The unit has to be settled before the margins are typed: a later change converts what
        // the boxes hold, so that 1 inch would turn into 25.40.
        ASSERT_EQ(dialog->Unit(), CropUnits::kMillimetre);
        const char* margins[] = {"10", "20", "5", "15"};  // top, bottom, left, right
        for (int side = 0; side < 4; ++side)
            TypeInto(dialog->MarginBox(side), QString::fromLatin1(margins[side]));
        // Clicks near the left edge, on the radio button's mark; the middle of a stretched button
        // can lie beyond its label, where a click has no effect.
        QTest::mouseClick(dialog->RangeButton(), Qt::LeftButton, {}, QPoint(8, dialog->RangeButton()->height() / 2));
        TypeInto(dialog->RangeEdit(), QStringLiteral("2,5-7"));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        answered = true;
    });
    ClickTab(cmd::kTabEdit);
    ClickToolPane(cmd::kCropPages);
    ASSERT_TRUE(answered);
    ProcessEvents(50);

    const FloatRect page{0, 0, 612, 792};
    // The typed order top, bottom, left, right is rearranged here into left, bottom, right, top.
    // In points the box is about 14.17, 56.69, 569.48, 763.65.
    const FloatRect cropped{page.left + 5 * kMmToPoints, page.bottom + 20 * kMmToPoints,
                            page.right - 15 * kMmToPoints, page.top - 10 * kMmToPoints};
    // The zero-based form of "2,5-7". Index 2, the page with its own crop box, is left out on
    // purpose of the comparison below: it must keep that box and not fall back to the full page.
    const QList<int> chosen{1, 4, 5, 6};
    for (int i = 0; i < document->GetPageCount(); ++i)
        ExpectNear(CropBoxOf(document, i), chosen.contains(i) ? cropped : before[i], i);
    EXPECT_TRUE(document->IsModified());

    // A single undo has to bring back all four cropped pages, so the crop must be one step and not
    // one for each page.
    ClickToolPane(cmd::kEditUndo);
    for (int i = 0; i < document->GetPageCount(); ++i)
        ExpectNear(CropBoxOf(document, i), before[i], i);
    ClickToolPane(cmd::kEditRedo);
    for (int i = 0; i < document->GetPageCount(); ++i)
        ExpectNear(CropBoxOf(document, i), chosen.contains(i) ? cropped : before[i], i);
}

TEST_F(CropTest, CancelLeavesEveryPageAsItWas)
{
    IDocument* document = OpenBook(4);
    const QList<FloatRect> before = CropBoxes(document);
    AnswerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CCropPageDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Changes a margin first, so that Escape has something to discard.
        TypeInto(dialog->MarginBox(0), QStringLiteral("2"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    ClickToolPane(cmd::kCropPages);
    // Compared exactly, without a tolerance, because no box may be rewritten at all.
    EXPECT_EQ(CropBoxes(document), before);
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->GetUndoManager()->CanUndo());
}

TEST_F(CropTest, TheDialogOpensWithThePagesOwnCropInInchesAndConvertsUnits)
{
    IDocument* document = OpenBook(4);
    // Index 2 is the page cropped 72 points inside on every side, which is 1 inch for each margin.
    CCropPageDlg dialog(document->GetEngineDocument(), 2, nullptr);
    for (int side = 0; side < 4; ++side)
        EXPECT_DOUBLE_EQ(dialog.MarginBox(side)->value(), 1.0);
    // The page's number with a trailing comma, a form the range parser accepts as that page alone.
    EXPECT_EQ(dialog.RangeEdit()->text(), QStringLiteral("3,"));
    const struct {
        int index;
        double shown;
    } steps[] = {{1, 2.54}, {2, 25.40}, {0, 1.00}};
    for (const auto& step : steps) {
        dialog.UnitBox()->setCurrentIndex(step.index);
        EXPECT_DOUBLE_EQ(dialog.MarginBox(0)->value(), step.shown);
    }
    // A page without a crop box of its own opens with no margins.
    CCropPageDlg plain(document->GetEngineDocument(), 0, nullptr);
    EXPECT_DOUBLE_EQ(plain.MarginBox(0)->value(), 0.0);
}

// What OK refuses: a range that names no page of the document and margins that leave nothing.
TEST_F(CropTest, OkRefusesARangeOutsideTheDocumentAndMarginsThatLeaveNothing)
{
    IDocument* document = OpenBook(10);
    const struct {
        const char* range;
        double leftInches;
        // The page is 8.5 inches wide. A left margin of 8.5 uses it all up, 4.25 does so together
        // with an equal right margin, and 4.0 leaves 4.5 inches.
        bool accepted;
    } cases[] = {{"0", 0, false}, {"11", 0, false}, {"1,,3", 0, false}, {"", 0, false},
                 {"7-10", 0, true}, {"2", 8.5, false}, {"2", 4.25, false}, {"2", 4.0, true}};
    for (const auto& c : cases) {
        CCropPageDlg dialog(document->GetEngineDocument(), 0, nullptr);
        QStringList messages;
        // Gathers the refusal texts, so that each refusal can be matched with a message and each
        // acceptance with none.
        dialog.SetMessageSink([&](const QString& text) { messages.append(text); });
        dialog.RangeEdit()->setText(QString::fromLatin1(c.range));
        dialog.MarginBox(2)->setValue(c.leftInches);
        // Only the 4.25 row needs a right margin. The exact comparison holds because the value
        // comes unchanged from the same literal.
        dialog.MarginBox(3)->setValue(c.leftInches == 4.25 ? 4.25 : 0);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.range << " " << c.leftInches;
        EXPECT_EQ(messages.isEmpty(), c.accepted) << c.range;
        if (QString::fromLatin1(c.range) == QStringLiteral("7-10")) {
            EXPECT_EQ(dialog.ResultPages(), (QList<int>{6, 7, 8, 9}));
        }
    }
}

TEST_F(CropTest, TheCommandPathRefusesBadMarginsAndPagesAndChangesNothing)
{
    IDocument* document = OpenBook(3);
    const QList<FloatRect> before = CropBoxes(document);
    QString refusal;
    // Margins are given in points here, not in the dialog's unit: 400 + 400 from top and bottom
    // exceeds the height of 792.
    EXPECT_FALSE(PageCropOperation::CropPages(document, {0, 1}, {400, 400, 0, 0}, &refusal));
    EXPECT_FALSE(refusal.isEmpty());
    // Index 3 is one past the last of three pages. The valid index 0 beside it must not be cropped
    // either, which the comparison of all boxes below confirms.
    EXPECT_FALSE(PageCropOperation::CropPages(document, {0, 3}, {10, 10, 10, 10}, &refusal));
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_FALSE(PageCropOperation::CropPages(document, {-1}, {10, 10, 10, 10}, &refusal));
    EXPECT_EQ(CropBoxes(document), before);
    EXPECT_FALSE(document->GetUndoManager()->CanUndo());
    EXPECT_FALSE(document->IsModified());
    // The same margins pass on a valid page, so the two refusals before were due to the page
    // lists.
    EXPECT_TRUE(PageCropOperation::CropPages(document, {0}, {10, 10, 10, 10}, &refusal));
    ExpectNear(CropBoxOf(document, 0), {10, 10, 602, 782}, 0);
}

TEST_F(CropTest, DraggingTheFrameStaysOnThePageAndWritesTheMarginsBack)
{
    IDocument* document = OpenBook(2);
    CCropPageDlg dialog(document->GetEngineDocument(), 0, nullptr);
    dialog.resize(700, 520);
    dialog.show();
    // The handles are found by their position on screen, so the dialog has to be laid out and
    // visible before they are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CCropPreviewWnd* preview = dialog.Preview();
    const QRectF page = preview->PageRect();
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(preview->CropRect(), page);
    // The top-left handle dragged beyond the page's corner stops at the page.
    const QPoint grip = preview->HandleRects()[0].center().toPoint();
    QTest::mousePress(preview, Qt::LeftButton, {}, grip);
    QTest::mouseMove(preview, grip - QPoint(30, 30));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, grip - QPoint(30, 30));
    EXPECT_EQ(preview->CropRect(), page);
    EXPECT_DOUBLE_EQ(dialog.MarginBox(0)->value(), 0.0);
    // Dragged inward: the margins follow in the shown unit (inches).
    const QPoint inward = grip + QPoint(int(page.width() / 4), int(page.height() / 4));
    // The old grip point still hits the handle, because the first drag left the frame at the
    // page's corner.
    QTest::mousePress(preview, Qt::LeftButton, {}, grip);
    QTest::mouseMove(preview, inward);
    QTest::mouseRelease(preview, Qt::LeftButton, {}, inward);
    // The tolerance takes up the whole-pixel rounding of the grip and of the distance dragged.
    EXPECT_NEAR(dialog.MarginBox(0)->value(), 11.0 / 4, 0.1);  // a quarter of 11 inches
    EXPECT_NEAR(dialog.MarginBox(2)->value(), 8.5 / 4, 0.1);
    // The top-left handle moves only the top and left edges, so the bottom margin stays at zero.
    EXPECT_DOUBLE_EQ(dialog.MarginBox(1)->value(), 0.0);
    // Reset puts the frame back on the page.
    QTest::mouseClick(dialog.ResetButton(), Qt::LeftButton);
    EXPECT_EQ(preview->CropRect(), page);
}

}  // namespace
