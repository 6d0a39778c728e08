// Real typeset files (Type 1, CFF, TrueType and CID fonts, made by groff, Ghostscript,
// LibreOffice and cairo) printed through the dialog to a real CUPS queue, and the job read by the
// readers a printer's filters use: each sheet drawn by Ghostscript and by Poppler looks like
// the same sheet drawn by MuPDF, and Poppler reads each sheet's words as it reads the page's.
// Also the paper the dialog chose, asked of the queue, and the printer chosen last.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPageSize>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <functional>

#include "common/PdfBuilder.h"
#include "contracts/IDocument.h"
#include "engine/EngineRef.h"
#include "engine/PDSDK.h"
#include "printing/PrintDialog.h"
#include "program/OrvendPDFApp.h"
#include "common/CupsServer.h"
#include "tests/printing/window/OtherReaders.h"
#include "tests/printing/window/PrintTestSupport.h"

using namespace printtest;

namespace {

// 100 dpi: glyphs large enough that a wrong glyph shows, small enough to stay quick.
constexpr int kDpi = 100;
// The share of inked pixels where two readers may disagree: their anti-aliasing and hinting
// differ a little at every glyph's edge; a wrong glyph disagrees over most of its ink.
constexpr double kInkTolerance = 0.10;

struct Typeset {
    const char* name;
    QString (*make)(const QString& folder);
};

const Typeset kTypeset[] = {
    {"Type 1 (groff -Tpdf)", TypesetWithGroffPdf},
    {"CFF (groff and ps2pdf)", TypesetWithPs2Pdf},
    {"TrueType (LibreOffice)", TypesetWithLibreOffice},
    {"CID TrueType (librsvg and cairo)", TypesetWithCairo},
};

// Each sheet of the job as Ghostscript, Poppler and MuPDF draw it, at dpi: sheets of smaller
// pages are drawn finer, so that the glyphs compared are as large as on a page of its own.
// tolerance: as kInkTolerance unless the sheets hold little ink besides thin lines.
void ExpectReadersAgree(const QString& job, int sheets, const std::string& what, int dpi = kDpi,
                        double tolerance = kInkTolerance)
{
    ASSERT_EQ(PopplerPageCount(job), sheets) << what;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        const QImage mupdf = DrawPrintedSheet(job, sheet, dpi / 72.0);
        ASSERT_FALSE(mupdf.isNull()) << what;
        EXPECT_LT(InkMismatch(mupdf, GhostscriptPage(job, sheet, dpi)), tolerance)
            << what << ", sheet " << sheet + 1 << ": Ghostscript";
        EXPECT_LT(InkMismatch(mupdf, PopplerPage(job, sheet, dpi)), tolerance)
            << what << ", sheet " << sheet + 1 << ": Poppler";
    }
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TypesetPrintTest : public QueueFixture {
protected:
    // Prints the open document through the dialog after choose has set it up; the job's file.
    QString PrintThroughDialog(IDocument* document, const std::function<void(CPrintDialog*)>& choose)
    {
        EXPECT_TRUE(Server()->WaitUntilIdle(TestQueue()));
        QFile::remove(Server()->OutputPath(TestQueue()));
        bool asked = false;
        WhenModal<CPrintDialog>(
            [&](CPrintDialog* dialog) {
                asked = true;
                dialog->PrinterBox()->setCurrentIndex(dialog->PrinterBox()->findText(TestQueue()));
                choose(dialog);
                QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
            },
            [&] { PressCtrlP(document); });
        EXPECT_TRUE(asked);
        EXPECT_TRUE(Server()->WaitUntilIdle(TestQueue()));
        return Server()->OutputPath(TestQueue());
    }

    // Opens the file and prints it as PrintThroughDialog does; "" when it cannot be opened.
    QString PrintFile(const QString& source, const std::function<void(CPrintDialog*)>& choose)
    {
        IDocument* document = source.isEmpty() ? nullptr : Open(source);
        EXPECT_NE(document, nullptr) << source.toStdString();
        return document ? PrintThroughDialog(document, choose) : QString();
    }

    static void ChoosePaper(CPrintDialog* dialog, QPageSize::PageSizeId paper)
    {
        dialog->PaperBox()->setCurrentIndex(dialog->PaperBox()->findData(static_cast<int>(paper)));
    }
};

TEST_F(TypesetPrintTest, EverySheetReadsInGhostscriptAndPopplerAsInMuPdf)
{
    // Actual size on paper of the page's own size hands the queue the file itself; at 95 % each
    // page is copied onto a sheet of its own. Either way Poppler's text of each sheet is the
    // page's, word for word.
    struct Route {
        const char* name;
        std::function<void(CPrintDialog*)> choose;
        bool theFileItself;
    };
    const Route routes[] = {
        {"the file itself",
         [](CPrintDialog* dialog) {
             ChooseMode(dialog, PrintSizeMode::ActualSize);
             dialog->PaperBySizeCheck()->setChecked(true);
         },
         true},
        {"sheets at 95 %",
         [](CPrintDialog* dialog) {
             ChooseMode(dialog, PrintSizeMode::CustomScale);
             dialog->ScaleBox()->setValue(95);
             dialog->PaperBySizeCheck()->setChecked(true);
         },
         false},
    };
    for (const Typeset& typeset : kTypeset) {
        const QString source = typeset.make(ScratchDir("typeset"));
        ASSERT_FALSE(source.isEmpty()) << typeset.name;
        const int pages = PopplerPageCount(source);
        // The queue offers A4 and Letter: a page of another size (cairo's card) goes on the
        // nearest larger paper, so its sheets are not the page.
        bool onOfferedPaper = true;
        for (const QSizeF& size : PageSizes(source))
            onOfferedPaper = onOfferedPaper &&
                (QPageSize(size, QPageSize::Point, QString(), QPageSize::FuzzyMatch).id() == QPageSize::A4 ||
                 QPageSize(size, QPageSize::Point, QString(), QPageSize::FuzzyMatch).id() == QPageSize::Letter);
        for (const Route& route : routes) {
            const std::string what = std::string(typeset.name) + ", " + route.name;
            const QString job = PrintFile(source, route.choose);
            EXPECT_EQ(FileBytes(job) == FileBytes(source), route.theFileItself && onOfferedPaper) << what;
            ExpectReadersAgree(job, pages, what);
            for (int page = 0; page < pages; ++page) {
                const QStringList words = PopplerWords(source, page);
                EXPECT_GT(words.size(), 5) << what;
                EXPECT_EQ(PopplerWords(job, page), words) << what << ", page " << page + 1;
            }
        }
    }
}

TEST_F(TypesetPrintTest, TwoPagesASheetReadAsTheirPagesInOrder)
{
    const QString source = TypesetWithGroffPdf(ScratchDir("typeset-nup"));
    const QString job = PrintFile(source, [](CPrintDialog* dialog) {
        ChooseMode(dialog, PrintSizeMode::MultiplePerSheet);
        dialog->PagesPerSheetBox()->setCurrentIndex(dialog->PagesPerSheetBox()->findData(2));
        dialog->BordersCheck()->setChecked(true);
    });
    ExpectReadersAgree(job, 1, "two pages a sheet", 2 * kDpi);
    // Each page at half its size: Poppler's reading order across the two small pages is its own
    // guess, so the words are compared as a whole (the order is checked a page a sheet above).
    QStringList printed = PopplerWords(job, 0);
    QStringList pages = PopplerWords(source, 0) + PopplerWords(source, 1);
    printed.sort();
    pages.sort();
    EXPECT_EQ(printed, pages);
}

TEST_F(TypesetPrintTest, PosterTilesReadInGhostscriptAndPopplerAsInMuPdf)
{
    const QString job = PrintFile(TypesetWithGroffPdf(ScratchDir("typeset-poster")), [](CPrintDialog* dialog) {
        // A4 paper takes the A4 page at 200 % on 2 × 2 tiles, each with marks and label.
        ChoosePaper(dialog, QPageSize::A4);
        ChooseMode(dialog, PrintSizeMode::Poster);
        dialog->RangeBox()->setCurrentIndex(dialog->RangeBox()->findData(static_cast<int>(PrintRangeKind::CurrentPage)));
        dialog->CutMarksCheck()->setChecked(true);
        dialog->LabelsCheck()->setChecked(true);
    });
    // Most of a tile's ink is the edge of its frame, its cut marks and a few large glyphs cut at
    // the tile's edge, where the readers' anti-aliasing differs most; wrong glyphs still differ
    // over most of their ink.
    ExpectReadersAgree(job, PopplerPageCount(job), "poster tiles", kDpi, 2 * kInkTolerance);
    EXPECT_GE(PopplerPageCount(job), 4);
}

// The queue gets the document's own file only while that file is what the document shows and
// prints: otherwise the pages are copied onto sheets, which print what the program shows.
TEST_F(TypesetPrintTest, TheFileItselfOnlyWhileItIsWhatTheDocumentShowsAndPrints)
{
    const auto actualSizeOnOwnPaper = [](CPrintDialog* dialog) {
        ChooseMode(dialog, PrintSizeMode::ActualSize);
        dialog->PaperBySizeCheck()->setChecked(true);
    };
    struct Case {
        const char* what;
        std::function<QString(const QString& folder)> make;  // the file to open
        std::function<void(IDocument*, const QString& path)> change;  // after it is open
        bool theFileItself;
        QStringList printed;  // the words of each page of the job, as pdftotext reads them
    };
    const auto twoPages = [](const QString& folder) { return MakeTextPdf(folder + "/two.pdf", {"P1", "P2"}); };
    const Case cases[] = {
        {"unchanged", twoPages, [](IDocument*, const QString&) {}, true, {"P1", "P2"}},
        // The document reads the file it opened, whatever now has its name.
        {"another file renamed over it", twoPages,
         [](IDocument*, const QString& path) {
             const QString other = MakeTextPdf(path + ".new", {"X1", "X2", "X3"});
             ASSERT_TRUE(QFile::remove(path) && QFile::rename(other, path));
         },
         true, {"P1", "P2"}},
        {"the file grown since", twoPages,
         [](IDocument*, const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("%tail\n");
         },
         false, {"P1", "P2"}},
        {"a page deleted, not saved", twoPages,
         [](IDocument* document, const QString&) {
             EngineRef<IPD_PageOrganizer> pages(document->GetEngineDocument()->GetPageOrganizer());
             ASSERT_EQ(pages->DeletePages(1, 1), PD_OK);
         },
         false, {"P1"}},
        {"an annotation that prints",
         [](const QString& folder) {
             const std::string look = "BT /F1 12 Tf 2 10 Td (MARK) Tj ET";
             const std::vector<std::string> objects{
                 "<< /Type /Catalog /Pages 2 0 R >>",
                 "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                 "/Contents 5 0 R /Annots [6 0 R] >>",
                 "<< /Length 33 >>\nstream\nBT /F1 14 Tf 72 720 Td (P1) Tj ET\nendstream",
                 "<< /Type /Annot /Subtype /Square /F 4 /Rect [72 600 300 630] /AP << /N 7 0 R >> >>",
                 "<< /Type /XObject /Subtype /Form /BBox [0 0 228 30] /Resources << /Font << /F1 3 0 R >> >> "
                 "/Length " + std::to_string(look.size()) + " >>\nstream\n" + look + "\nendstream",
             };
             const QString path = folder + "/marked.pdf";
             return orvend::test::WritePdf(QFile::encodeName(path).toStdString(), objects) ? path : QString();
         },
         // A reader would print the square; under "Document", where the dialog starts, the
         // program does not.
         [](IDocument*, const QString&) {}, false, {"P1"}},
    };
    for (const Case& c : cases) {
        const QString path = c.make(ScratchDir("as-it-is"));
        ASSERT_FALSE(path.isEmpty()) << c.what;
        const QByteArray opened = FileBytes(path);
        IDocument* document = Open(path);
        ASSERT_NE(document, nullptr) << c.what;
        c.change(document, path);
        const QString job = PrintThroughDialog(document, actualSizeOnOwnPaper);
        EXPECT_EQ(FileBytes(job) == opened, c.theFileItself) << c.what;
        if (!c.theFileItself) {
            EXPECT_NE(FileBytes(job), FileBytes(path)) << c.what << ": the file as it is now";
        }
        QStringList printed;
        for (int page = 0; page < PopplerPageCount(job); ++page)
            printed.append(PopplerWords(job, page).join(QLatin1Char(' ')));
        EXPECT_EQ(printed, c.printed) << c.what;
        ExpectReadersAgree(job, static_cast<int>(c.printed.size()), c.what);
    }
}
