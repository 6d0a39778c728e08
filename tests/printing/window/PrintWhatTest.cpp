// What to print: the page's content, its markups, its stamps and its form fields reach the paper
// as the dialog's choice says, read back from the printed file with the engine.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QFile>
#include <QRegularExpression>
#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

#include "common/PdfBuilder.h"
#include "contracts/IDocument.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_SheetWriter.h"
#include "printing/PaperChoice.h"
#include "printing/PrintJob.h"
#include "printing/PrintManager.h"
#include "printing/PrintPlan.h"
#include "printing/PrintDialog.h"
#include "printing/PrintText.h"
#include "program/OrvendPDFApp.h"
#include "common/CupsServer.h"
#include "tests/printing/window/OtherReaders.h"
#include "tests/printing/window/PrintTestSupport.h"

using namespace printtest;

namespace {

// A page whose content reads "P1", with annotations that each show one word through their own
// appearance: a markup, a stamp, a sticky note, a hidden markup and a form field.
QString MakeMixedPdf(const QString& path)
{
    std::vector<std::string> objects;
    const std::string content = "BT /F1 14 Tf 72 720 Td (P1) Tj ET";
    auto appearance = [](const std::string& word) {
        const std::string stream = "BT /F1 12 Tf 2 10 Td (" + word + ") Tj ET";
        return "<< /Type /XObject /Subtype /Form /BBox [0 0 228 30] /Resources << /Font << /F1 3 0 R >> >> /Length " +
            std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream";
    };
    auto annot = [](const std::string& subtype, int flags, int y, int ap, const std::string& extra) {
        return "<< /Type /Annot /Subtype /" + subtype + " /F " + std::to_string(flags) + " /Rect [72 " +
            std::to_string(y) + " 300 " + std::to_string(y + 30) + "] /AP << /N " + std::to_string(ap) + " 0 R >> " +
            extra + ">>";
    };
    objects.push_back("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [16 0 R] >> >>");  // 1
    objects.push_back("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");  // 2
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");  // 3
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents 5 0 R /Annots [6 0 R 8 0 R 10 0 R 12 0 R 16 0 R] >>");  // 4
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");  // 5
    objects.push_back(annot("Square", PD_ANNOT_FLAG_PRINT, 600, 7, ""));  // 6
    objects.push_back(appearance("MARKUP"));  // 7
    objects.push_back(annot("Stamp", PD_ANNOT_FLAG_PRINT, 550, 9, ""));  // 8
    objects.push_back(appearance("STAMP"));  // 9
    objects.push_back(annot("Text", PD_ANNOT_FLAG_PRINT, 500, 11, ""));  // 10
    objects.push_back(appearance("NOTE"));  // 11
    objects.push_back(annot("Square", PD_ANNOT_FLAG_PRINT | PD_ANNOT_FLAG_HIDDEN, 450, 13, ""));  // 12
    objects.push_back(appearance("HIDDEN"));  // 13
    objects.push_back("<< /Length 0 >>\nstream\n\nendstream");  // 14 (unused)
    objects.push_back("<< /Length 0 >>\nstream\n\nendstream");  // 15 (unused)
    objects.push_back(annot("Widget", PD_ANNOT_FLAG_PRINT, 400, 17, "/FT /Btn /T (field) /P 4 0 R "));  // 16
    objects.push_back(appearance("FIELD"));  // 17
    return orvend::test::WritePdf(QFile::encodeName(path).toStdString(), objects) ? path : QString();
}

struct WhatCase {
    int choice;  // index in the dialog's box
    QStringList printed;
    QStringList left;
};

}  // namespace

class PrintWhatTest : public QueueFixture {};

TEST_F(PrintWhatTest, EachChoiceOfWhatToPrintThroughTheDialog)
{
    IDocument* document = Open(MakeMixedPdf(ScratchDir("print-what") + QStringLiteral("/mixed.pdf")));
    ASSERT_NE(document, nullptr);
    const QString p1 = QStringLiteral("P1"), markup = QStringLiteral("MARKUP"), stamp = QStringLiteral("STAMP"),
                  field = QStringLiteral("FIELD"), note = QStringLiteral("NOTE"), hidden = QStringLiteral("HIDDEN");
    const WhatCase cases[] = {
        {0, {p1, field}, {markup, stamp, note, hidden}},
        {1, {p1, markup, stamp, field}, {note, hidden}},
        {2, {p1, stamp, field}, {markup, note, hidden}},
        {3, {field}, {p1, markup, stamp, note, hidden}},
    };
    const QStringList names{PrintText::Text(PrintText::kPrintDocument),
                            PrintText::Text(PrintText::kPrintDocumentAndMarkups),
                            PrintText::Text(PrintText::kPrintDocumentAndStamps),
                            PrintText::Text(PrintText::kPrintFormFieldsOnly)};
    for (const WhatCase& c : cases) {
        ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
        QFile::remove(Server()->OutputPath(TestQueue()));
        bool asked = false;
        WhenModal<CPrintDialog>(
            [&](CPrintDialog* dialog) {
                asked = true;
                QComboBox* what = dialog->WhatToPrintBox();
                EXPECT_EQ(what->currentIndex(), 0) << "the dialog starts from the document alone";
                what->setFocus();
                for (int i = 0; i < c.choice; ++i)
                    QTest::keyClick(what, Qt::Key_Down);
                EXPECT_EQ(what->currentText(), names[c.choice]);
                QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
            },
            [&] { PressCtrlP(document); });
        ASSERT_TRUE(asked);
        ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
        // The annotations are flattened into the sheet: Poppler reads them as our engine does.
        const QString printed = Server()->OutputPath(TestQueue());
        for (const QString& text : {PageTexts(printed).value(0), PopplerWords(printed, 0).join(QLatin1Char(' '))}) {
            for (const QString& word : c.printed)
                EXPECT_TRUE(text.contains(word)) << "choice " << c.choice << " lacks " << word.toStdString() << " in "
                                                 << text.toStdString();
            for (const QString& word : c.left)
                EXPECT_FALSE(text.contains(word)) << "choice " << c.choice << " printed " << word.toStdString();
        }
    }
}

TEST(PrintWhatRuleTest, WhichAnnotationsPrintUnderEachChoice)
{
    const int print = PD_ANNOT_FLAG_PRINT;
    struct Row {
        int kind;
        int flags;
        bool document, markups, stamps, fieldsOnly;
    };
    const Row rows[] = {
        {PD_ANNOT_TEXT, print, false, false, false, false},
        {PD_ANNOT_LINK, print, true, true, true, false},
        {PD_ANNOT_WIDGET, print, true, true, true, true},
        {PD_ANNOT_WATERMARK, print, true, true, true, false},
        {PD_ANNOT_3D, print, true, true, true, false},
        {PD_ANNOT_HIGHLIGHT, print, false, true, false, false},
        {PD_ANNOT_INK, print, false, true, false, false},
        {PD_ANNOT_STAMP, print, false, true, true, false},
        {PD_ANNOT_STAMP, 0, false, false, false, false},
        {PD_ANNOT_WIDGET, print | PD_ANNOT_FLAG_HIDDEN, false, false, false, false},
        {PD_ANNOT_WIDGET, 0, false, false, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PD_ShouldPrintAnnot(row.kind, row.flags, PD_PRINT_DOCUMENT), row.document) << row.kind;
        EXPECT_EQ(PD_ShouldPrintAnnot(row.kind, row.flags, PD_PRINT_DOCUMENT_AND_MARKUPS), row.markups) << row.kind;
        EXPECT_EQ(PD_ShouldPrintAnnot(row.kind, row.flags, PD_PRINT_DOCUMENT_AND_STAMPS), row.stamps) << row.kind;
        EXPECT_EQ(PD_ShouldPrintAnnot(row.kind, row.flags, PD_PRINT_FORM_FIELDS_ONLY), row.fieldsOnly) << row.kind;
    }
}

TEST_F(PrintWhatTest, ACustomGridOfThreeAcrossThroughTheDialog)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("print-grid") + QStringLiteral("/four.pdf"), NumberedTexts(4)));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
    bool asked = false;
    WhenModal<CPrintDialog>(
        [&asked](CPrintDialog* dialog) {
            asked = true;
            ChooseMode(dialog, PrintSizeMode::MultiplePerSheet);
            EXPECT_FALSE(dialog->ColumnsBox()->isEnabled()) << "a preset's grid is not typed";
            QComboBox* perSheet = dialog->PagesPerSheetBox();
            perSheet->setFocus();
            QTest::keyClick(perSheet, Qt::Key_End);
            EXPECT_EQ(perSheet->currentText(), PrintText::EditText(PrintText::kCustomGrid));
            ASSERT_TRUE(dialog->ColumnsBox()->isEnabled());
            for (auto [box, value] : {std::pair{dialog->ColumnsBox(), "3"}, std::pair{dialog->RowsBox(), "1"}}) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, QString::fromLatin1(value));
            }
            EXPECT_EQ(dialog->Settings().sizeMode, PrintSizeMode::MultiplePerSheet);
            QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
        },
        [&] { PressCtrlP(document); });
    ASSERT_TRUE(asked);
    ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
    const QString printed = Server()->OutputPath(TestQueue());
    ASSERT_EQ(PageSizes(printed).size(), 2);
    const QMap<QString, QPointF> first = WordCorners(printed, 0);
    ASSERT_EQ(first.keys(), (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}));
    EXPECT_EQ(WordCorners(printed, 1).keys(), QStringList{QStringLiteral("P4")});
    // One row of three: the same height, left to right.
    const QPointF p1 = first[QStringLiteral("P1")], p2 = first[QStringLiteral("P2")], p3 = first[QStringLiteral("P3")];
    EXPECT_NEAR(p1.y(), p2.y(), 1);
    EXPECT_NEAR(p2.y(), p3.y(), 1);
    EXPECT_GT(p2.x(), p1.x() + 100);
    EXPECT_GT(p3.x(), p2.x() + 100);
}

TEST(PaperChoiceTest, ThePaperNearestThePageInEitherOrientation)
{
    const QSizeF a4(2100, 2970), a3(2970, 4200), letter(2159, 2794), legal(2159, 3556);
    const QSizeF a4Page(595.276, 841.89), letterPage(612, 792);
    const double mm = 72 / 25.4;
    struct Case {
        const char* what;
        QSizeF page;
        QList<QSizeF> papers;
        int chosen;
    };
    const Case cases[] = {
        {"A4 exactly, before a nearer-looking entry", a4Page, {letter, a4, QSizeF(2101, 2971)}, 1},
        {"Letter rounds to the driver's Letter", letterPage, {a4, letter}, 1},
        {"a landscape A4 page takes the portrait A4", QSizeF(841.89, 595.276), {a3, a4}, 1},
        {"1 mm wider than A4 still counts A4", QSizeF(a4Page.width() + mm, a4Page.height()), {a3, a4}, 1},
        {"1 mm wider and higher than A4 takes A3", QSizeF(a4Page.width() + mm, a4Page.height() + mm), {a4, a3}, 1},
        {"A2 on A4 and A3 takes A3", QSizeF(1190.55, 1683.78), {a4, a3}, 1},
        {"the first of two at the same distance", letterPage, {legal, legal}, 0},
        {"no papers", letterPage, {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaperChoice::Choose(c.page, c.papers), c.chosen) << c.what;
    EXPECT_EQ(PaperChoice::PageTenths(a4Page.width()), 2100);
    EXPECT_EQ(PaperChoice::PageTenths(a4Page.height()), 2970);
}

TEST_F(PrintWhatTest, EachPageOnThePaperOfItsOwnSizeThroughTheDialog)
{
    const QString path = ScratchDir("print-paper") + QStringLiteral("/mixed.pdf");
    // A Letter page, an A4 page, and a landscape Letter page.
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 792 612] >>"};
    ASSERT_TRUE(orvend::test::WritePdf(QFile::encodeName(path).toStdString(), objects));
    IDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    for (const bool bySize : {false, true}) {
        ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
        WhenModal<CPrintDialog>(
            [bySize](CPrintDialog* dialog) {
                QCheckBox* check = dialog->PaperBySizeCheck();
                EXPECT_TRUE(check->isEnabled());
                EXPECT_FALSE(check->isChecked());
                if (bySize)
                    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
                QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
            },
            [&] { PressCtrlP(document); });
        ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
        const QList<QSizeF> sheets = PageSizes(Server()->OutputPath(TestQueue()));
        ASSERT_EQ(sheets.size(), 3);
        // Without the choice every sheet is the queue's A4; with it Letter, A4 and Letter.
        const double letterWidth = bySize ? 612 : 595;
        EXPECT_NEAR(sheets[0].width(), letterWidth, 1) << bySize;
        EXPECT_NEAR(sheets[1].width(), 595, 1) << bySize;
        EXPECT_NEAR(sheets[1].height(), 842, 1) << bySize;
        EXPECT_NEAR(sheets[2].width(), letterWidth, 1) << "the sheet stays portrait; the page is turned";
    }
}

TEST_F(PrintWhatTest, ThePaperFollowsThePageOnlyForOnePageASheetUnscaledByChoice)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("print-paper-modes") + QStringLiteral("/a.pdf"), NumberedTexts(1)));
    ASSERT_NE(document, nullptr);
    WhenModal<CPrintDialog>(
        [](CPrintDialog* dialog) {
            // The check lives on the size page: custom scale disables it, the other pages hide it.
            ChooseMode(dialog, PrintSizeMode::CustomScale);
            QCheckBox* check = dialog->PaperBySizeCheck();
            EXPECT_FALSE(check->isEnabled());
            for (PrintSizeMode mode : {PrintSizeMode::MultiplePerSheet, PrintSizeMode::Booklet, PrintSizeMode::Poster}) {
                ChooseMode(dialog, mode);
                EXPECT_FALSE(check->isVisibleTo(dialog)) << static_cast<int>(mode);
            }
            ChooseMode(dialog, PrintSizeMode::ShrinkOversized);
            EXPECT_TRUE(check->isVisibleTo(dialog));
            EXPECT_TRUE(check->isEnabled());
            dialog->reject();
        },
        [&] { PressCtrlP(document); });
}

TEST_F(PrintWhatTest, ThePrintersOwnTwoSidedDefaultIsTakenWhenItIsChosen)
{
    const QString duplexer = QStringLiteral("Duplexer");
    ASSERT_TRUE(Server()->AddFileQueue(duplexer));
    ASSERT_TRUE(Server()->SetQueueDefaults(duplexer, {QStringLiteral("sides-default=two-sided-long-edge")}));
    IDocument* document = Open(MakeTextPdf(ScratchDir("print-duplexer") + QStringLiteral("/a.pdf"), NumberedTexts(2)));
    ASSERT_NE(document, nullptr);
    WhenModal<CPrintDialog>(
        [&](CPrintDialog* dialog) {
            QComboBox* printers = dialog->PrinterBox();
            printers->setCurrentIndex(printers->findText(TestQueue()));
            QCheckBox* duplex = dialog->DuplexCheck();
            if (duplex->isChecked())
                QTest::mouseClick(duplex, Qt::LeftButton, {}, QPoint(5, duplex->height() / 2));
            ASSERT_FALSE(duplex->isChecked());
            printers->setCurrentIndex(printers->findText(duplexer));
            EXPECT_TRUE(duplex->isChecked());
            EXPECT_EQ(dialog->FlipBox()->currentData().toInt(), 2) << "turned over the long edge";
            // A printer set to one side of a paper that it could turn leaves the choice as it is.
            printers->setCurrentIndex(printers->findText(TestQueue()));
            EXPECT_TRUE(duplex->isChecked());
            printers->setCurrentIndex(printers->findText(duplexer));
            QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
        },
        [&] { PressCtrlP(document); });
    ASSERT_TRUE(Server()->WaitUntilIdle(duplexer));
    EXPECT_EQ(Server()->LastJobAttribute(duplexer, "sides"), QStringLiteral("two-sided-long-edge"));
}

namespace {

// Prints the document's pages as images at dpi on the test queue's A4, one page a sheet.
CPrintJob::Result PrintAsImages(IPD_Document* document, int pages, int dpi,
                                const std::function<void(CPrintJob&, int, int)>& onBand)
{
    PrintSettings settings;
    settings.printer = TestQueue();
    settings.printAsImage = true;
    settings.imageDpi = dpi;
    const QPageLayout layout = CPrintManager::SheetLayout(settings);
    QList<QSizeF> sizes;
    QList<int> order;
    for (int i = 0; i < pages; ++i) {
        sizes.append(QSizeF(612, 792));
        order.append(i);
    }
    const QList<PrintSheet> sheets = PrintPlan::Build(settings, layout.fullRectPoints().size(),
                                                      layout.paintRect(QPageLayout::Point), sizes, order);
    CPrintJob job(document, settings, layout.fullRectPoints().size());
    QObject::connect(&job, &CPrintJob::BandRendered, &job, [&job, &onBand](int band, int count) {
        onBand(job, band, count);
    });
    return job.Run(sheets, QStringLiteral("bands.pdf"));
}

}  // namespace

TEST_F(PrintWhatTest, PagesPrintedAsImagesAreDrawnInBandsOfAtMostATousandRows)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("print-bands") + QStringLiteral("/a.pdf"), NumberedTexts(1)));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
    QList<QPair<int, int>> bands;
    const CPrintJob::Result result = PrintAsImages(document->GetEngineDocument(), 1, 300,
                                                   [&bands](CPrintJob&, int band, int count) { bands.append({band, count}); });
    ASSERT_EQ(result, CPrintJob::Result::Completed);
    // A4 at 300 dpi is 3508 rows: three bands of 1024 and one of 436.
    EXPECT_EQ(bands, (QList<QPair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
    QFile file(Server()->OutputPath(TestQueue()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The pictures in the file: three of 1024 rows, then the rest of the sheet.
    const QString bytes = QString::fromLatin1(file.readAll());
    QList<int> heights;
    const QRegularExpression height(QStringLiteral("/Height (\\d+)"));
    for (const QRegularExpressionMatch& match : height.globalMatch(bytes))
        heights.append(match.captured(1).toInt());
    ASSERT_EQ(heights.size(), 4);
    EXPECT_EQ(heights.mid(0, 3), (QList<int>{1024, 1024, 1024}));
    EXPECT_GT(heights[3], 0);
    EXPECT_LT(heights[3], 1024);
}

TEST_F(PrintWhatTest, ACancelStopsTheImagesWithinABandAndSendsNothing)
{
    IDocument* document = Open(MakeTextPdf(ScratchDir("print-band-cancel") + QStringLiteral("/a.pdf"), NumberedTexts(3)));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
    const int jobsBefore = Server()->JobCount(TestQueue());
    int reported = 0;
    int ofSheet = 0;
    const CPrintJob::Result result =
        PrintAsImages(document->GetEngineDocument(), 3, 1200, [&](CPrintJob& job, int, int count) {
            if (reported++ == 0)
                job.Cancel();
            ofSheet = count;
        });
    EXPECT_EQ(result, CPrintJob::Result::Cancelled);
    // Three sheets of fourteen bands each were asked for; the first sheet was not even finished.
    EXPECT_EQ(ofSheet, 14);
    EXPECT_LT(reported, 14);
    ASSERT_TRUE(Server()->WaitUntilIdle(TestQueue()));
    EXPECT_EQ(Server()->JobCount(TestQueue()), jobsBefore);
}
