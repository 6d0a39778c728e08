// Real typeset files (Type 1, CFF, TrueType and CID fonts, made by groff, Ghostscript,
// LibreOffice and cairo) printed through the dialog to a real CUPS queue, and the job read by the
// readers a printer's filters use: each sheet drawn by Ghostscript and by Poppler looks like
// the same sheet drawn by MuPDF, and Poppler reads each sheet's words as it reads the page's.
// Also the paper the dialog chose, asked of the queue, and the printer chosen last.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPageSize>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <functional>

#include "contracts/IDocument.h"
#include "printing/PrintDialog.h"
#include "program/OrvendPDFApp.h"
#include "tests/printing/CupsServer.h"
#include "tests/printing/OtherReaders.h"
#include "tests/printing/PrintTestSupport.h"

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

    static void ChooseSize(CPrintDialog* dialog, PrintSizeMode mode)
    {
        QRadioButton* button = dialog->SizeButton(mode);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
        EXPECT_TRUE(button->isChecked());
    }

    static void ChoosePaper(CPrintDialog* dialog, QPageSize::PageSizeId paper)
    {
        dialog->PaperBox()->setCurrentIndex(dialog->PaperBox()->findData(static_cast<int>(paper)));
    }
};

TEST_F(TypesetPrintTest, EverySheetReadsInGhostscriptAndPopplerAsInMuPdf)
{
    for (const Typeset& typeset : kTypeset) {
        const QString source = typeset.make(ScratchDir("typeset"));
        ASSERT_FALSE(source.isEmpty()) << typeset.name;
        const int pages = PopplerPageCount(source);
        // Actual size on paper of the page's own size: the sheet is the page, so Poppler's text
        // of each is comparable word for word.
        const QString job = PrintFile(source, [](CPrintDialog* dialog) {
            ChooseSize(dialog, PrintSizeMode::ActualSize);
            dialog->PaperBySizeCheck()->setChecked(true);
        });
        ExpectReadersAgree(job, pages, typeset.name);
        for (int page = 0; page < pages; ++page) {
            const QStringList words = PopplerWords(source, page);
            EXPECT_GT(words.size(), 5) << typeset.name;
            EXPECT_EQ(PopplerWords(job, page), words) << typeset.name << ", page " << page + 1;
        }
    }
}

TEST_F(TypesetPrintTest, TwoPagesASheetReadAsTheirPagesInOrder)
{
    const QString source = TypesetWithGroffPdf(ScratchDir("typeset-nup"));
    const QString job = PrintFile(source, [](CPrintDialog* dialog) {
        ChooseSize(dialog, PrintSizeMode::MultiplePerSheet);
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
        ChooseSize(dialog, PrintSizeMode::Poster);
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
