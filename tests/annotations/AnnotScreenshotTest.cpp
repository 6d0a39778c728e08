// What the page view shows of annotations is what `mutool draw` draws for the same page, within
// a small tolerance: for a file whose annotations have no appearance streams, and for a page on
// which every tool made its annotation and which was saved and opened again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

#include "AnnotTestSupport.h"
#include "annotations/AnnotHelpers.h"
#include "annotations/AnnotMenu.h"
#include "app/prompts/OrvEdt_LinkSettingDlg.h"
#include "common/TestEnvironment.h"
#include "contracts/CommandIds.h"
#include "document/model/OrvendPDFDoc.h"
#include "document/view/OrvEdt_PDFView.h"
#include "document/view/ViewPage.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_Viewer.h"

using namespace annot_test;

namespace {

// Anti-aliased edges may round a little differently; the drawings must otherwise agree.
constexpr int kTolerance = 24;
// Compare counts a pixel only when its difference is above kTolerance, so one that is off by
// exactly 24 is free. Ten counted pixels on the whole page still pass, eleven fail.
constexpr int kMaxDifferingPixels = 10;

// Looks for the program on the PATH. The tests skip without it, since there is then nothing to
// compare with.
bool MutoolAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty();
}

// Draws the first page of pdf into the file png and reads it back; mutool counts pages from 1, the
// view from 0. The result is a null image when mutool does not start, runs longer than a minute,
// ends with an error or leaves no readable picture, so callers check isNull().
QImage MutoolDraw(const QString& pdf, int dpi, const QString& png)
{
    QProcess mutool;
    mutool.start(QStringLiteral("mutool"),
                 {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QString::number(dpi),
                  QStringLiteral("-o"), png, pdf, QStringLiteral("1")});
    if (!mutool.waitForFinished(60000) || mutool.exitCode() != 0)
        return QImage();
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// The page as the page view shows it at its own resolution, zoom 1.
QImage PageAsShown(CAnnotTab& tab)
{
    COrvEdt_PDFView* view = tab.View();
    // Rendering goes on after a zoom or an opening; a grab taken earlier could show an unfinished
    // page.
    Settle(view);
    PixelRect page;
    view->GetViewer()->GetPageRect(&page, 0, 0);
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The page has to fit into the viewport at zoom 1: copy() fills whatever lies outside the
    // grabbed image with empty pixels and still returns the full size.
    return shown.copy(page.left, page.top, page.Width(), page.Height());
}

struct Difference {
    int differing = 0;
    int largest = 0;
};

// Differences inside the page; the view draws the page's border over its outermost pixels. The
// borders of links are left out: MuPDF draws no links at all, where the page view draws the
// border a link's /Border or /BS and /C ask for.
Difference Compare(const QImage& ours, const QImage& reference, const QList<QRect>& links)
{
    // Reads both images at the same coordinates, so they must be of equal size; the caller asserts
    // that first.
    Difference result;
    for (int y = 1; y + 1 < ours.height(); ++y)
        for (int x = 1; x + 1 < ours.width(); ++x) {
            if (std::any_of(links.begin(), links.end(), [&](const QRect& r) { return r.contains(x, y); }))
                continue;
            const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
            // The distance of two pixels is their largest channel difference, not the sum: (255,
            // 0, 0) against (250, 30, 0) gives 30 and counts as differing.
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            // Kept for pixels within the tolerance too, so that a failure message shows how far
            // off the worst one was.
            result.largest = std::max(result.largest, d);
            result.differing += d > kTolerance ? 1 : 0;
        }
    return result;
}

// Opens the file in a tab of its own and expects a link on its first page. A failed ASSERT leaves
// only this function; the calling test goes on.
void ExpectSameAsMutool(const QString& pdf, const QString& name)
{
    CAnnotTab tab(pdf);
    ASSERT_TRUE(tab.IsOpen());
    // The tab opens at the zoom that fits the width. Only at actual size does a point take dpi /
    // 72 pixels in the view as in mutool's picture, which makes the two sizes equal.
    tab.View()->OnZoomActualSize();
    const int dpi = tab.View()->viewport()->logicalDpiX();
    const QImage ours = PageAsShown(tab);
    PixelRect page;
    tab.View()->GetViewer()->GetPageRect(&page, 0, 0);
    QList<QRect> links;
    // Link rectangles are in viewport coordinates, while Compare counts from the page's corner.
    // With the page's left edge at 300, a link starting at 400 is left out from x = 97: 100 less
    // the 3 pixels of margin for its border.
    for (int i = 0; i < tab.AnnotCount(0); ++i)
        if (tab.Annot(0, i)->GetSubtype() == PD_ANNOT_LINK)
            links << AnnotHelpers::DeviceRectOf(tab.Page(0), tab.Annot(0, i))
                         .translated(-page.left, -page.top)
                         .adjusted(-3, -3, 3, 3);
    EXPECT_FALSE(links.isEmpty()) << "the page has a link";
    const QImage reference = MutoolDraw(pdf, dpi, ScratchPath(name + QStringLiteral(".png")));
    ASSERT_FALSE(reference.isNull());
    ASSERT_EQ(ours.size(), reference.size());
    ours.save(ScratchPath(name + QStringLiteral("-view.png")));
    const Difference difference = Compare(ours, reference, links);
    EXPECT_LE(difference.differing, kMaxDifferingPixels) << "largest difference " << difference.largest;
    testing::Test::RecordProperty(name.toStdString() + "-differing-pixels", difference.differing);
}

// Counts everything that is not pure white, page text included, and skips the outermost pixels as
// Compare does.
int InkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 1; y + 1 < image.height(); ++y)
        for (int x = 1; x + 1 < image.width(); ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    return count;
}

}  // namespace

TEST(AnnotScreenshotTest, AnnotationsWithoutAppearanceStreamsLookAsMutoolDrawsThem)
{
    if (!MutoolAvailable())
        GTEST_SKIP() << "mutool is not installed";
    const QString dir = QString::fromStdString(orvend::test::MakeScratchDir("annot-shots"));
    QProcess maker;
    maker.start(QStringLiteral("python3"),
                {QStringLiteral(ORVEND_SOURCE_DIR "/bench/make_annot_pdfs.py"), dir, QStringLiteral("1")});
    ASSERT_TRUE(maker.waitForFinished(60000));
    const QString pdf = dir + QStringLiteral("/annots-1.pdf");
    // waitForFinished() tells only that the script ended; the file shows that it did its work.
    ASSERT_TRUE(QFile::exists(pdf));
    ExpectSameAsMutool(pdf, QStringLiteral("no-appearance"));
}

TEST(AnnotScreenshotTest, EveryKindTheToolsMakeLooksAsMutoolDrawsIt)
{
    if (!MutoolAvailable())
        GTEST_SKIP() << "mutool is not installed";
    const QString path = ScratchPath(QStringLiteral("made-by-tools.pdf"));
    QFile::remove(path);
    QList<TextLine> lines;
    for (int i = 0; i < 5; ++i)
        lines << TextLine{20, 240.0f - 25 * i, QStringLiteral("Marked words here")};
    // 360 by 270 points are 480 by 360 pixels at 96 dpi, small enough to be seen whole in the
    // tab's window.
    ASSERT_TRUE(WriteTextPdf(path, {lines}, {}, {}, 360, 270));
    {
        // The tab lives in this block only, so it is closed before other programs and a second tab
        // read the saved file.
        CAnnotTab tab(path);
        ASSERT_TRUE(tab.IsOpen());
        COrvEdt_PDFView* view = tab.View();
        view->OnZoomActualSize();
        Settle(view);
        const auto use = [&](unsigned command) {
            view->ExecuteCommand(cmd::kPageBarHand);
            view->ExecuteCommand(command);
        };
        const unsigned markups[] = {cmd::kToolHighlight, cmd::kToolUnderline, cmd::kToolSquiggly, cmd::kToolStrikeOut,
                                    cmd::kToolCaret};
        for (int i = 0; i < 5; ++i) {
            use(markups[i]);
            // Runs 4 points above the baseline of row i, through the letters: for i = 2 the
            // baseline is 190 and the drag is at 194.
            Drag(view, tab.At(0, 22, 244.0f - 25 * i), tab.At(0, 110, 244.0f - 25 * i));
        }
        use(cmd::kToolRectangle);
        Drag(view, tab.At(0, 200, 250), tab.At(0, 260, 200));
        use(cmd::kToolEllipse);
        Drag(view, tab.At(0, 270, 250), tab.At(0, 340, 200));
        use(cmd::kToolLine);
        Drag(view, tab.At(0, 200, 190), tab.At(0, 340, 160));
        use(cmd::kToolPolygon);
        Click(view, tab.At(0, 200, 150));
        Move(view, tab.At(0, 250, 150), false);
        Click(view, tab.At(0, 260, 150));
        Move(view, tab.At(0, 235, 115), false);
        DoubleClick(view, tab.At(0, 230, 110));
        use(cmd::kToolPolyline);
        Click(view, tab.At(0, 270, 150));
        Move(view, tab.At(0, 330, 150), false);
        Click(view, tab.At(0, 340, 150));
        Move(view, tab.At(0, 305, 115), false);
        DoubleClick(view, tab.At(0, 300, 110));
        use(cmd::kToolInk);
        Press(view, tab.At(0, 20, 100));
        // A zigzag: odd steps are lifted by 10, giving (30, 106), (40, 92) and so on to (120, 60),
        // where the button is released.
        for (int i = 1; i <= 10; ++i)
            Move(view, tab.At(0, 20 + 10.0f * i, 100 - 4.0f * i + (i % 2) * 10.0f), true);
        Release(view, tab.At(0, 120, 60));
        use(cmd::kToolNote);
        Click(view, tab.At(0, 140, 110));
        use(cmd::kToolLink);
        {
            // Has to exist before the drag, because the settings dialog holds up the call that
            // opens it and is answered from a timer meanwhile.
            CModalAnswers answers({Answer(1, [](QDialog* dialog) {
                auto* settings = qobject_cast<COrvEdt_LinkSettingDlg*>(dialog);
                settings->ActionButton(COrvEdt_LinkSettingDlg::kOpenWebPage)->click();
                settings->accept();
            })});
            Drag(view, tab.At(0, 200, 100), tab.At(0, 340, 60));
        }
        view->ExecuteCommand(cmd::kPageBarHand);
        int kinds = 0;
        for (int i = 0; i < tab.AnnotCount(0); ++i)
            kinds |= 1 << tab.Annot(0, i)->GetSubtype();
        // The shifted masks stand for seven consecutive subtypes from PD_ANNOT_LINE and five from
        // PD_ANNOT_HIGHLIGHT, so they depend on the order of those constants. Equality also fails
        // on a kind that was not expected.
        const int expected = (1 << PD_ANNOT_TEXT) | (1 << PD_ANNOT_LINK) | (0x7F << PD_ANNOT_LINE) |
            (0x1F << PD_ANNOT_HIGHLIGHT) | (1 << PD_ANNOT_POPUP);
        ASSERT_EQ(kinds, expected) << "every kind was made";
        ASSERT_TRUE(tab.Document()->Save());
    }
    ASSERT_TRUE(QpdfAccepts(path));
    ExpectSameAsMutool(path, QStringLiteral("made-by-tools"));
    CAnnotTab again(path);
    again.View()->OnZoomActualSize();
    // Two blank pages would agree perfectly; this makes sure that the comparison had something
    // drawn to look at.
    EXPECT_GT(InkedPixels(PageAsShown(again)), 5000) << "the annotations are there to compare";
}
