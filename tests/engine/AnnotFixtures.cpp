/*
 * Builds one fixture page in two ways, through the engine's annotation calls and as hand-written
 * PDF objects without appearance streams, and turns pages into pixels that can be compared. Both
 * builders share the text content and nearly all coordinates, so a given area shows the same
 * annotation in either file. From there a page goes through RenderThroughViewer, which gives a
 * 32-bit bitmap, or through RenderWithMutool, which gives packed RGB. Compare sets the two against
 * each other and InkedPixels looks at one area of a bitmap. The renderers report failure by a null
 * or empty result, which has to be checked before the pixels are used.
 */
#include "AnnotFixtures.h"
#include "common/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/ViewerImpl.h"
#include "tests/engine/DocumentTestSupport.h"
#include "tests/engine/OrganizerTestSupport.h"
#include "tests/engine/ViewerTestHost.h"

namespace orvend::test {
namespace {

// Three lines of text for the markups: baselines at 200, 170 and 140, from x 20.
const char* const kTextContent = "BT /F1 14 Tf 20 200 Td (Highlighted words) Tj 0 -30 Td (Underlined words) Tj "
                                 "0 -30 Td (Squiggly and struck) Tj ET";

// The quad (upper left, upper right, lower left, lower right) over text from x0 to x1 on a
// baseline.
std::vector<PointF> QuadOver(float x0, float x1, float baseline)
{
    // The points run upper pair first, then lower pair, not around the outline. QuadOver(20, 140,
    // 200) gives (20,212), (140,212), (20,196), (140,196), the same numbers as the hand-written
    // highlight's QuadPoints.
    return {{x0, baseline + 12}, {x1, baseline + 12}, {x0, baseline - 4}, {x1, baseline - 4}};
}

void Set(IPD_Annot* annot, const std::vector<PointF>& points)
{
    // A refusal is recorded without ending the fixture, so the annotations after it are still
    // built and checked.
    EXPECT_EQ(PD_OK, annot->SetPoints(points.data(), static_cast<int>(points.size()), 0));
}

// Colours are passed with red in the lowest byte: 0x000000FF is red and 0x00FF0000 is blue, the
// reverse of the usual RRGGBB reading.
IPD_Annot* Stroked(IPD_AnnotList* list, int kind, int colorref, int width)
{
    IPD_Annot* annot = list->CreateAnnot(kind);
    EXPECT_TRUE(annot) << kind;
    annot->SetFlags(PD_ANNOT_FLAG_PRINT);
    annot->SetColor(colorref);
    annot->SetBorderWidth(width);
    return annot;
}

}  // namespace

// Returns void because the ASSERT macros leave the function with a plain return. A caller that
// needs the file has to look for a fatal failure itself. The blank page goes to a second file
// beside path, and the annotated copy is saved to path.
void WriteEngineAnnotatedPdf(const std::string& path)
{
    const std::string blank = path + ".blank.pdf";
    WriteTestPdf(blank, {TestPageSpec{kFixtureWidth, kFixtureHeight, 0, kTextContent}});
    int status = -1;
    DocumentPtr document = LoadDocument(blank, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    PagePtr page(document->GetPage(0));
    IPD_AnnotList* list = page->GetAnnotList();

    IPD_Annot* note = list->CreateAnnot(PD_ANNOT_TEXT);
    // Red and green bytes full, blue zero: yellow, as /C [1 1 0] in the hand-written note.
    note->SetColor(0x0000FFFF);
    note->SetIconName("Comment");
    Set(note, {{10, 230}, {30, 250}});
    IPD_Annot* popup = list->CreateAnnot(PD_ANNOT_POPUP);
    popup->SetRect(FloatRect{160, 130, 235, 175});
    note->SetPopup(popup);

    IPD_Annot* link = list->CreateAnnot(PD_ANNOT_LINK);
    link->SetRect(FloatRect{250, 230, 340, 260});
    link->SetURI("https://example.org/");

    IPD_Annot* freeText = list->CreateAnnot(PD_ANNOT_FREE_TEXT);
    freeText->SetContents("Free text", 0);
    Set(freeText, {{240, 180}, {350, 215}});

    IPD_Annot* line = Stroked(list, PD_ANNOT_LINE, 0x000000FF, 2);
    line->SetInteriorColor(0x00FF0000);
    line->SetLineEndings(PD_LINE_END_NONE, PD_LINE_END_CLOSED_ARROW);
    // For a line the two points are its ends, not the corners of a rectangle, so their order
    // decides which end gets the arrow: here the second one, (120,60).
    Set(line, {{20, 20}, {120, 60}});

    IPD_Annot* square = Stroked(list, PD_ANNOT_SQUARE, 0x00FF0000, 3);
    square->SetInteriorColor(0x0000FFFF);
    square->SetBorderStyle(PD_BORDER_DASHED);
    Set(square, {{140, 20}, {200, 70}});

    IPD_Annot* circle = Stroked(list, PD_ANNOT_CIRCLE, 0x00008000, 2);
    circle->SetOpacity(0.5f);
    Set(circle, {{210, 20}, {270, 70}});

    IPD_Annot* polygon = Stroked(list, PD_ANNOT_POLYGON, 0x00800000, 1);
    // Low byte FF is red, then C0 for green and for blue. C0 is 192 of 255, about 0.75, which
    // matches /IC [1 0.75 0.75].
    polygon->SetInteriorColor(0x00C0C0FF);
    Set(polygon, {{280, 20}, {350, 20}, {315, 70}});

    IPD_Annot* polyline = Stroked(list, PD_ANNOT_POLYLINE, 0x00000080, 2);
    polyline->SetLineEndings(PD_LINE_END_OPEN_ARROW, PD_LINE_END_SQUARE);
    Set(polyline, {{20, 90}, {70, 120}, {120, 90}});

    IPD_Annot* ink = Stroked(list, PD_ANNOT_INK, 0x00800080, 2);
    Set(ink, {{140, 90}, {160, 120}, {180, 95}});
    const PointF second[] = {{190, 90}, {230, 125}};
    // SetPoints above gave the ink its first stroke. This adds a second, separate one, so that no
    // segment joins (180,95) to (190,90).
    ink->AddStroke(second, 2);

    // x1 is the right end of the marked text. The left end is chosen in the loop below.
    const struct {
        int kind;
        int colorref;
        float x1, baseline;
    } markups[] = {{PD_ANNOT_HIGHLIGHT, 0x0000FFFF, 140, 200},
                   {PD_ANNOT_UNDERLINE, 0x00008000, 130, 170},
                   {PD_ANNOT_SQUIGGLY, 0x003636EF, 80, 140},
                   {PD_ANNOT_STRIKE_OUT, 0x000000FF, 150, 140}};
    for (const auto& m : markups) {
        IPD_Annot* markup = list->CreateAnnot(m.kind);
        markup->SetColor(m.colorref);
        // The strike-out shares the baseline 140 with the squiggly underline, which ends at x 80.
        // Starting it at 95 instead of 20 keeps the two markups apart.
        Set(markup, QuadOver(m.kind == PD_ANNOT_STRIKE_OUT ? 95 : 20, m.x1, m.baseline));
    }

    IPD_Annot* caret = list->CreateAnnot(PD_ANNOT_CARET);
    caret->SetColor(0x00800080);
    Set(caret, {{300, 100}, {315, 115}});

    // No other annotation covers this square or the no-view one after it, so ink found in either
    // area means that a flagged annotation was drawn.
    IPD_Annot* hidden = Stroked(list, PD_ANNOT_SQUARE, 0x000000FF, 4);
    hidden->SetFlags(PD_ANNOT_FLAG_HIDDEN);
    Set(hidden, {{240, 120}, {280, 160}});
    IPD_Annot* noView = Stroked(list, PD_ANNOT_SQUARE, 0x000000FF, 4);
    noView->SetFlags(PD_ANNOT_FLAG_NO_VIEW | PD_ANNOT_FLAG_PRINT);
    Set(noView, {{290, 120}, {330, 160}});

    // Appearances are made after the last property, point and stroke is set, since a stream made
    // earlier would show the annotation as it was then.
    for (int i = 0; i < list->Count(); ++i)
        EXPECT_EQ(PD_OK, list->GetAnnot(i)->UpdateAppearance()) << i;
    // The page is let go before the save. The list and annotation pointers came from it and are
    // not used after this.
    page.reset();
    DocumentPtr reloaded = SaveCheckAndReload(document.get(), path);
    ASSERT_TRUE(reloaded);
}

// Objects refer to each other by number, and the numbers follow their place in the vector, from 1:
// catalog 1, pages 2, page 3, font 4, content 5, then the 19 annotations as 6 to 24. Inserting or
// moving an entry means renumbering the references, among them /Annots and the note's /Popup.
std::string AnnotationsWithoutAppearancesPdf()
{
    // Held as a string because /Length needs the exact byte count of the content, without the line
    // breaks that set it off from the stream keywords.
    const std::string content = kTextContent;
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 360 270] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R /Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R "
        "17 0 R 18 0 R 19 0 R 20 0 R 21 0 R 22 0 R 23 0 R 24 0 R] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    // /F 4 is the print flag. The last two squares leave this prefix out because they need other
    // flags: 6 is hidden plus print (2 + 4), 36 is no-view plus print (32 + 4).
    const std::string common = "/Type /Annot /F 4 /P 3 0 R ";
    const std::vector<std::string> annots = {
        // 6: a note and 7: its open popup (never drawn)
        common + "/Subtype /Text /Rect [10 230 30 250] /C [1 1 0] /Name /Comment /Popup 7 0 R",
        "<< /Type /Annot /Subtype /Popup /Rect [160 130 235 175] /Open true /Parent 6 0 R /P 3 0 R",
        common + "/Subtype /Link /Rect [250 230 340 260] /Border [0 0 0] /A << /S /URI /URI (https://example.org/) >>",
        common + "/Subtype /FreeText /Rect [240 180 350 215] /Contents (Free text) /DA (0 0 1 rg /Helv 12 Tf)",
        common +
            "/Subtype /Line /Rect [15 15 125 65] /L [20 20 120 60] /LE [/None /ClosedArrow] /C [1 0 0] "
            "/IC [0 0 1] /BS << /W 2 >>",
        common + "/Subtype /Square /Rect [140 20 200 70] /C [0 0 1] /IC [1 1 0] /BS << /W 3 >>",
        common + "/Subtype /Circle /Rect [210 20 270 70] /C [0 0.5 0] /CA 0.5 /BS << /W 2 >>",
        common +
            "/Subtype /Polygon /Rect [279 19 351 71] /Vertices [280 20 350 20 315 70] /C [0 0 0.5] "
            "/IC [1 0.75 0.75]",
        common +
            "/Subtype /PolyLine /Rect [15 85 125 125] /Vertices [20 90 70 120 120 90] /C [0.5 0 0] "
            "/LE [/OpenArrow /Square] /BS << /W 2 >>",
        common +
            "/Subtype /Ink /Rect [138 88 232 127] /InkList [[140 90 160 120 180 95] [190 90 230 125]] "
            "/C [0.5 0 0.5] /BS << /W 2 >>",
        common + "/Subtype /Highlight /Rect [20 196 140 212] /QuadPoints [20 212 140 212 20 196 140 196] /C [1 1 0]",
        common + "/Subtype /Underline /Rect [20 166 130 182] /QuadPoints [20 182 130 182 20 166 130 166] /C [0 0.5 0]",
        common +
            "/Subtype /Squiggly /Rect [20 136 80 152] /QuadPoints [20 152 80 152 20 136 80 136] "
            "/C [0.94 0.21 0.21]",
        common + "/Subtype /StrikeOut /Rect [95 136 150 152] /QuadPoints [95 152 150 152 95 136 150 136] /C [1 0 0]",
        common + "/Subtype /Caret /Rect [300 100 315 115] /C [0.5 0 0.5]",
        common + "/Subtype /Stamp /Rect [200 225 245 262] /Name /Approved /C [0 0.5 0]",
        common +
            "/Subtype /FileAttachment /Rect [330 180 350 200] /Name /PushPin /C [0 0 1] "
            "/FS << /Type /Filespec /F (note.txt) >>",
        "/Type /Annot /F 6 /P 3 0 R /Subtype /Square /Rect [240 120 280 160] /C [1 0 0] /BS << /W 4 >>",  // hidden
        "/Type /Annot /F 36 /P 3 0 R /Subtype /Square /Rect [290 120 330 160] /C [1 0 0] /BS << /W 4 >>",  // no view
    };
    // The popup entry opens its own dictionary because it does without the common prefix, so it
    // gets the closing brackets alone. The test looks at the start of the text, as several other
    // entries contain "<<" further in.
    for (const std::string& annot : annots)
        objects.push_back(annot.rfind("<<", 0) == 0 ? annot + " >>" : "<< " + annot + " >>");
    return BuildPdf(objects);
}

namespace {

::testing::AssertionResult Settle(IPD_Viewer* viewer, ViewerTestHost& host)
{
    // There is no event loop here, so the host's timer is run by hand until the viewer has nothing
    // left to do.
    auto* impl = engine::ViewerImpl::From(viewer);
    return WaitFor(
        [&] {
            // The timer is armed on each round so that RunTimer has one to run. RunTimer comes
            // first in the condition, so the other checks see the state it left: view complete,
            // timer not started again, no job outstanding. Any one of them alone could hold while
            // pieces are still on their way.
            host.StartTimer();
            return host.RunTimer(viewer) && impl->IsViewComplete() && !host.timerRunning &&
                impl->OutstandingJobs() == 0;
        },
        "the view settled");
}

}  // namespace

EngineRef<IPD_DIBitmap> RenderThroughViewer(IPD_Document* document, int pageIndex, int dpi, const ViewerEdit& edit)
{
    // Declared before the viewer, so that on the early returns the viewer is destroyed first,
    // while the host it calls still exists.
    ViewerTestHost host(document);
    EngineRef<IPD_Viewer> viewer(PDSDK_NewViewer());
    if (!viewer)
        return nullptr;
    PD_ViewerOptions options;
    options.layoutMode = PD_LAYOUT_SINGLE_PAGE;
    // Without gap and margin the page fills the window exactly, and bitmap pixel (0,0) is the
    // page's upper left corner. Compare relies on that.
    options.pageGap = 0;
    options.margin = 0;
    viewer->SetHost(&host, 0);
    viewer->SetDeviceOptions(dpi, dpi, &options);
    viewer->GoToPage(pageIndex, 0);
    PixelRect rect;
    // The window size depends on the page's size in pixels, so the page is gone to once to ask for
    // it and again after the window has its size. The fixture page at 96 dpi gives 480 by 360.
    if (viewer->GetPageRect(&rect, pageIndex, 1) != PD_OK)
        return nullptr;
    viewer->SetClientSize(rect.Width(), rect.Height());
    viewer->GoToPage(pageIndex, 0);
    if (!Settle(viewer.get(), host))
        return nullptr;
    // The view has settled before edit runs, so the edit meets a page that is already drawn, and
    // the second wait covers the redrawing it causes.
    if (edit) {
        edit(*viewer, *host.GetPage(pageIndex));
        if (!Settle(viewer.get(), host))
            return nullptr;
    }
    IPD_DIBitmap* back = viewer->GetRenderedBitmap(1);
    if (!back)
        return nullptr;
    // The back buffer is reached through the viewer, so its pixels are copied before the viewer
    // goes. The copy runs row by row because the two strides need not be equal; each pixel takes 4
    // bytes.
    EngineRef<IPD_DIBitmap> copy(PDSDK_NewDIBitmap(PD_BITMAP_RGB32, back->GetWidth(), back->GetHeight()));
    for (int y = 0; y < back->GetHeight(); ++y)
        std::memcpy(copy->GetBuffer() + y * copy->GetStride(), back->GetBuffer() + y * back->GetStride(),
                    static_cast<size_t>(back->GetWidth()) * 4);
    viewer.reset();  // before the host that serves its pages
    return copy;
}

bool MutoolAvailable()
{
    return std::system("command -v mutool >/dev/null 2>&1") == 0;
}

RgbImage RenderWithMutool(const std::string& pdfPath, int pageIndex, int dpi, const std::string& scratchDir)
{
    RgbImage image;
    // The name depends on the page index alone, so drawing the same page number again into the
    // same directory overwrites the earlier picture.
    const std::string out = scratchDir + "/mutool-" + std::to_string(pageIndex) + ".pnm";
    // mutool counts pages from 1, hence the + 1. "-c rgb" makes it write three channels, the P6
    // form that is read below.
    const std::string command = "mutool draw -q -r " + std::to_string(dpi) + " -c rgb -o '" + out + "' '" + pdfPath +
        "' " + std::to_string(pageIndex + 1) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return image;
    std::ifstream file(out, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    file >> magic >> image.width >> image.height >> maxValue;
    file.get();  // the one blank before the pixels
    // A missing or cut-off header leaves maxValue at 0 or the size not positive, so it ends here
    // too, as an empty image.
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0)
        return RgbImage{};
    // Rows are packed without padding: 480 by 360 pixels take 518,400 bytes. A file shorter than
    // that fails the read and gives an empty image, not a half-filled one.
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
    file.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    if (!file)
        return RgbImage{};
    return image;
}

// When the sizes differ, the two counts stay 0, which looks like a perfect match. Check sameSize
// before reading them.
PixelDifference Compare(const IPD_DIBitmap& ours, const RgbImage& reference, int tolerance)
{
    PixelDifference result;
    const IPD_DIBitmap& bitmap = ours;
    result.sameSize = bitmap.GetWidth() == reference.width && bitmap.GetHeight() == reference.height;
    if (!result.sameSize)
        return result;
    for (int y = 0; y < reference.height; ++y) {
        const uint8_t* row = bitmap.GetBuffer() + y * bitmap.GetStride();
        for (int x = 0; x < reference.width; ++x) {
            const uint8_t* rgb = &reference.pixels[(static_cast<size_t>(y) * reference.width + x) * 3];
            // The bitmap stores blue, green, red and a fourth byte, the reference red, green,
            // blue, so the indexes cross over. A pixel counts by its worst channel.
            const int difference = std::max(
                {std::abs(row[x * 4 + 2] - rgb[0]), std::abs(row[x * 4 + 1] - rgb[1]), std::abs(row[x * 4] - rgb[2])});
            result.largest = std::max(result.largest, difference);
            // Adds 1 or 0. A difference equal to tolerance does not count as differing, but it
            // still shows in largest.
            result.differing += difference > tolerance;
        }
    }
    return result;
}

// right and bottom are exclusive, and rows count from the top. The hidden square's corner at page
// x 240, y 120 is pixel x 320, y (270 - 120) * 4 / 3 = 200 at 96 dpi. Parts outside the bitmap are
// cut off, and an empty or reversed rectangle gives 0.
int InkedPixels(const IPD_DIBitmap& bitmap, int left, int top, int right, int bottom)
{
    int inked = 0;
    for (int y = std::max(0, top); y < std::min(bottom, bitmap.GetHeight()); ++y)
        for (int x = std::max(0, left); x < std::min(right, bitmap.GetWidth()); ++x)
            inked += PixelAt(bitmap, x, y) != 0xFFFFFFFFu;
    return inked;
}

}  // namespace orvend::test
