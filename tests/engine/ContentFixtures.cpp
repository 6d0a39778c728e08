/*
 * Builds small PDF files as text for the content tests, and writes, renders and compares what they
 * need. The PDF builders fill a vector with object bodies, wrap content and image data with
 * Stream, and pass the vector to BuildPdf. Entry i of the vector is object i + 1, so a reference
 * such as 5 0 R means o[4], and moving an entry means changing the references to it. The builders
 * return bytes, which WriteFixture puts on disk for a test to open. RenderAt turns a page into a
 * bitmap and DifferingPerMillion measures how far two bitmaps are apart.
 */
#include "ContentFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <mupdf/fitz.h>

#include "DocumentTestSupport.h"
#include "RenderFixtures.h"
#include "engine/EngineContext.h"

namespace orvend::test {
namespace {

// Puts the data in as it is, so it must already be encoded for any filter that dict names. /Length
// counts the data alone, without the line break before endstream: "0 0 8 8 re f" gives 12.
std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A file that cannot be opened gives an empty string, which HardCasesPdf uses to tell that the
// font is not installed.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Page 1 puts each case in its own area, mostly between q and Q so that its state does not leak
// into the next. The names refer to the resource dictionary in o[4]. ContentEditTest relies on
// this text for its counts of shadings, images and marked points and for positions such as the
// gradient at 300 600 and the hidden rectangle at 300 140, so a change here has to be followed
// there.
const char* const kHardPage1 = R"(q 50 700 200 100 re W n
0 0 1 rg 40 690 100 50 re f
1 0 0 RG 4 w 1 J 1 j [6 3] 2 d 60 760 m 240 790 l S
q 100 720 m 150 790 l 200 720 l h 120 740 m 180 740 l 150 770 l h W* n 0 1 0 rg 90 700 120 100 re f Q
0.3 g 200 780 30 30 re f
Q
q /Pattern cs /P1 scn 300 700 100 80 re f Q
q /CSp cs 0 0.5 0 /P2 scn 420 700 100 80 re f Q
q /Pattern cs /P3 scn 300 600 220 80 re f Q
q 60 560 200 100 re W n 200 0 0 100 60 560 cm /Sh1 sh Q
/CSs cs 0.8 scn 300 520 100 60 re f
/CSi cs 1 scn 420 520 100 60 re f
q 1 0 0 1 50 400 cm /GSm gs 2 0 0 2 0 0 cm 0 0 0.6 rg 0 0 100 60 re f Q
q /GSa gs 1 0.5 0 rg 300 400 120 80 re f 0 0 1 RG 5 w 300 400 m 420 480 l S Q
q 40 0 0 40 50 300 cm BI /W 4 /H 4 /CS /RGB /BPC 8 /F /AHx ID
FF000000FF000000FFFFFFFF FF000000FF000000FFFFFFFF 0000FF00FF00FF000000FFFF FF000000FF000000FFFFFFFF>
EI Q
q 1 0 0 rg 40 0 0 40 110 300 cm BI /W 8 /H 8 /IM true /BPC 1 /F /AHx ID
AA55AA55AA55AA55>
EI Q
q 40 0 0 40 170 300 cm BI /W 2 /H 2 /CS /CSi /BPC 8 /F /AHx ID
00010100>
EI Q
q 40 0 0 40 230 300 cm /Im1 Do Q
q 30 0 0 40 10 300 cm BI /W 2 /H 1 /CS /CSs /BPC 8 /F /AHx ID
20F0>
EI Q
q 30 0 0 30 10 360 cm BI /W 2 /H 2 /CS [/I /RGB 1 <FF000000FF00>] /BPC 8 /F /AHx ID
00010100>
EI Q
q 30 0 0 30 10 400 cm BI /W 2 /H 2 /CS /G /BPC 8 /D [1 0] /F /AHx ID
00FF80C0>
EI Q
q BT /F1 48 Tf 7 Tr 300 300 Td (CLIP) Tj ET 150 0 0 60 300 290 cm /Sh2 sh Q
BT /F1 14 Tf 1 0 0 RG 0.5 w 2 Tr 50 250 Td (Stroked and filled) Tj 0 Tr 2 Tc 3 Tw 80 Tz (spaced out) Tj 5 Ts (up) Tj
0 Ts 100 Tz 0 Tc 0 Tw 16 TL T* (next line) Tj (quote) ' 4 1 (dquote) " ET
BT /GSf gs 1 0 0 1 50 190 Tm (font from gs) Tj ET
BT /F3 24 Tf 300 240 Td (aab) Tj ET
BT /FV 20 Tf 540 260 Td <002400250026> Tj ET
/Span <</MCID 0>> BDC BT /F1 12 Tf 50 150 Td (tagged text) Tj ET EMC
/OC /oc1 BDC 1 0 0 rg 300 140 100 40 re f EMC
/Artifact BMC 0.5 g 50 120 200 2 re f EMC
/Mark1 MP /Mark2 /MC0 DP
BX /FooOp foo EX
/Perceptual ri 5 i 0 0.5 0.5 rg 300 100 50 20 re f
q 1 0 0 1 400 40 cm /Fm2 Do Q
)";

// The scale of 0.1 is set outside any q, so it is still in force at the end of the content, and
// whatever is appended has to allow for it. The clip of 4000 × 3000 is the page's 400 × 300 box,
// and the text size of 240 shows as 24.
const char* const kHardPage2 = R"(0.1 0 0 0.1 0 0 cm
q 0 0 4000 3000 re W n
0 0 0.8 rg 200 200 1000 800 re f
BT /F1 240 Tf 1 0 0 1 300 1500 Tm (Scaled page) Tj ET
q 1500 0 0 1000 2000 1000 cm /Im1 Do Q
1 0 0 RG 20 w 1 Tr BT /F1 300 Tf 300 2200 Td (Outline) Tj ET
Q
)";

}  // namespace

// Two pages that share one resource dictionary and between them use clips, patterns, shadings,
// soft masks, special colour spaces, inline images, several kinds of font and a layer that is off.
std::string HardCasesPdf()
{
    const std::string dejaVu = ReadAll(kDejaVu);
    std::vector<std::string> o(28);
    o[0] =
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [20 0 R] /D << /OFF [20 0 R] /Order [20 0 R] >> >> >>";
    o[1] = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>";
    o[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources 5 0 R /Contents 6 0 R >>";
    // The second page is turned by 90 degrees and names the same resources, object 5, as the
    // first. The test that shared resources stay unchanged depends on that.
    o[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Rotate 90 /Resources 5 0 R /Contents 7 0 R >>";
    // /GSf sets a font through the graphics state, so the text on page 1 that uses it has no Tf of
    // its own. /oc1 ties the marked content there to the hidden layer.
    o[4] = "<< /Font << /F1 8 0 R /F3 9 0 R /FV 10 0 R >>"
           " /ExtGState << /GSa 11 0 R /GSm 12 0 R /GSf << /Type /ExtGState /Font [8 0 R 14] /LW 3 >> >>"
           " /Pattern << /P1 13 0 R /P2 14 0 R /P3 15 0 R >> /Shading << /Sh1 17 0 R /Sh2 28 0 R >>"
           " /ColorSpace << /CSp [/Pattern /DeviceRGB] /CSs [/Separation /Spot /DeviceCMYK 18 0 R]"
           " /CSi [/Indexed /DeviceRGB 1 <FF000000FF00>] >>"
           " /XObject << /Im1 19 0 R /Fm2 21 0 R >> /Properties << /oc1 20 0 R /MC0 << /Foo 1 >> >> >>";
    o[5] = Stream("", kHardPage1);
    o[6] = Stream("", kHardPage2);
    o[7] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    // Codes 97 and 98 are the letters a and b, so (aab) shows two squares and a triangle. With the
    // matrix of 0.001 a width of 800 is 0.8 of the font size, 19.2 points at size 24.
    o[8] = "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 0]"
           " /CharProcs << /sq 22 0 R /tri 23 0 R >> /Encoding << /Type /Encoding /Differences [97 /sq /tri] >>"
           " /FirstChar 97 /LastChar 98 /Widths [800 800] /Resources << >> >>";
    // Identity-V writes downwards and reads two bytes per code, so <002400250026> is three glyphs.
    o[9] = "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-V /DescendantFonts [24 0 R] >>";
    o[10] = "<< /Type /ExtGState /ca 0.5 /CA 0.7 /BM /Multiply >>";
    // The mask takes its place from the matrix in force at gs. Page 1 sets it before scaling by 2,
    // so the mask covers x 50 to 150 while the rectangle painted through it reaches x = 250.
    o[11] = "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 27 0 R >> >>";
    o[12] = Stream("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10"
                   " /Resources << >>",
                   "1 0 0 rg 0 0 5 5 re f 0 0 1 rg 5 5 5 5 re f");
    // PaintType 2 has no colour of its own: the cell is painted in the colour given to scn, here 0
    // 0.5 0, which is why /CSp names a base colour space next to /Pattern.
    o[13] = Stream("/Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 12 12] /XStep 12 /YStep 12"
                   " /Resources << >>",
                   "0 0 8 8 re f");
    // A pattern's matrix starts from the page's space and not from the matrix in force when it is
    // used. This one puts the gradient's 220 points at x 300 to 520, and moving the filled
    // rectangle alone would leave it there.
    o[14] = "<< /Type /Pattern /PatternType 2 /Shading 16 0 R /Matrix [1 0 0 1 300 600] >>";
    o[15] = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 220 0] /Extend [true true]"
            " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.5 0] /N 1 >> >>";
    // The axis is one unit long and gets its size from the page: the cm before sh stretches it to
    // 200 points from x = 60. As it extends at both ends, the clip on the page is what limits it.
    o[16] = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Extend [true true]"
            " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
    // Turns the amount of spot colour into CMYK: the 0.8 set on page 1 becomes 0 0.8 0 0.
    o[17] = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>";
    o[18] = Stream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8"
                   " /Filter /ASCIIHexDecode",
                   "00FF0000FF0000FF0000FF00 FF00FFFF00FFFF00FFFF00FF 00FF0000FF0000FF0000FF00 "
                   "FF00FFFF00FFFF00FFFF00FF>");
    o[19] = "<< /Type /OCG /Name (Hidden layer) >>";
    // In a knockout group a later shape replaces an earlier one. The two half-transparent squares
    // overlap at x 40 to 60, and blue over the group's backdrop shows there, not blue mixed with
    // red.
    o[20] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 60] /Group << /S /Transparency /K true >>"
                   " /Resources << /ExtGState << /G << /ca 0.5 >> >> >>",
                   "/G gs 1 0 0 rg 0 0 60 60 re f 0 0 1 rg 40 0 60 60 re f");
    // d1 means that the glyph gives its shape alone and takes the colour of the text. The triangle
    // after it uses d0 and sets its own green.
    o[21] = Stream("", "800 0 0 0 750 750 d1 0 0 750 750 re f");
    o[22] = Stream("", "800 0 d0 0 1 0 rg 0 0 m 750 0 l 375 750 l f");
    // With the identity map a code is used directly as a glyph index of the font file, so the
    // codes on page 1 fit this font and not others.
    o[23] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans"
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
            " /FontDescriptor 25 0 R /CIDToGIDMap /Identity /DW 1000 >>";
    // The reference to the font file is left out when the font was not found, so that no reader
    // tries to load an empty font.
    o[24] = "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232]"
            " /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80" +
        std::string(dejaVu.empty() ? "" : " /FontFile2 26 0 R") + " >>";
    // The object is written even when the font is missing, with a length of 0, so that objects 27
    // and 28 keep their numbers.
    o[25] = Stream("/Length1 " + std::to_string(dejaVu.size()), dejaVu);
    // Brightness becomes opacity: 0.2 over the whole box and full inside the rectangle from (20,
    // 10) to (80, 50).
    o[26] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 60] /Group << /S /Transparency /CS /DeviceGray >>",
                   "0.2 g 0 0 100 60 re f 1 g 20 10 60 40 re f");
    // The outer circle has radius 0.7 and the corners of the unit square are about 0.707 from the
    // centre, so the extension fills what is left there.
    o[27] = "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [0.5 0.5 0 0.5 0.5 0.7] /Extend [true true]"
            " /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0.6 0 0.6] /N 1 >> >>";
    return BuildPdf(o);
}

// One page for each way in which content can belong to a layer, with a group that is off, one that
// is on and one that another configuration turns on. In each case the place of BDC and EMC
// relative to q, BT and ET is what matters.
std::string OptionalContentPdf()
{
    // The bar is a black box with white text on it, so a reader that ignores the layer shows it
    // plainly.
    const std::string bar = "0 g 100 600 300 40 re f BT /F1 14 Tf 1 g 110 612 Td (SECRET) Tj ET";
    const std::string text = "BT /F1 24 Tf 0 g 100 400 Td (LAYER TEXT) Tj ET";
    // The position in this list decides the page number, so new cases belong at the end. In the
    // seventh entry the marked content is left open until the content ends.
    const std::vector<std::string> pages = {
        "/OC /off BDC " + bar + " EMC /OC /off BDC " + text + " EMC",
        "q /OC /off BDC " + bar + " EMC Q /OC /on BDC " + text + " EMC",
        "/OC /off BDC q " + bar + " Q EMC",
        "/Span <</MCID 0>> BDC /OC /off BDC " + bar + " EMC EMC",
        "/OC /md BDC " + bar + " EMC /OC << /Type /OCMD /OCGs [6 0 R] /P /AllOff >> BDC " + text + " EMC",
        "q /FmOff Do Q q 300 0 0 40 100 300 cm /ImOff Do Q",
        "1 0 0 rg 50 50 20 20 re f /OC /off BDC " + bar,
        // Marked content inside one text object: MuPDF decides at ET (and draws all of it here),
        // other readers at each Tj (and hide "LAYER").
        "BT /F1 24 Tf 0 g 100 400 Td /OC /off BDC (LAYER) Tj EMC ( TEXT) Tj ET"
        " BT /F1 24 Tf 100 300 Td (kept) Tj /OC /off BDC ( in) Tj /Mark MP ( layer) Tj EMC ET",
        // Marked content that crosses a text object: MuPDF draws or hides all the text of a
        // text object at its ET, so it draws "SECRET" here (other readers hide it) ...
        "/OC /off BDC 0 g 100 600 300 40 re f BT /F1 14 Tf 0 g 110 612 Td (SECRET) Tj EMC ( SHOWN) Tj ET",
        // ... also when the sequence began outside a q and the text needs a CTM ...
        "/OC /off BDC q 1 0 0 1 0 -200 cm 0 g 100 600 300 40 re f BT /F1 14 Tf 0 0 1 rg 110 612 Td (SECRET) Tj"
        " EMC ( SHOWN) Tj ET Q",
        // ... and hides "BEFORE", shown before the sequence begins inside the text object.
        "BT /F1 24 Tf 0 g 100 400 Td (BEFORE) Tj /OC /off BDC ( LAYER) Tj ET 0 g 100 300 200 30 re f EMC"
        " BT /F1 24 Tf 100 200 Td (after) Tj ET",
        // XObjects hidden by a visibility expression (MuPDF 1.21 ignores those and draws it), by
        // an OCMD that needs all its groups off, and by a group that only another configuration
        // turns on; marked content of that group.
        "q /FmVe Do Q q 300 0 0 40 100 300 cm /ImAll Do Q q 1 0 0 1 0 -400 cm /FmCfg Do Q"
        " /OC /cfg BDC 0 g 100 100 300 40 re f EMC",
    };
    // Objects after the pages: the form hidden by /VE, the image hidden by /P /AllOff, the group
    // on only in another configuration, and the form of that group.
    const size_t extra = 11 + 2 * pages.size();
    // Turns an index of the vector into a reference, for the objects whose numbers depend on how
    // many pages there are: ref(35) is "36 0 R".
    auto ref = [&](size_t index) { return std::to_string(index + 1) + " 0 R"; };
    std::vector<std::string> o(extra + 4);
    // Group 6 and the last group are off and group 7 is on. /Configs holds a second configuration
    // that turns the last group on; a reader that follows the default one must not take it into
    // account.
    o[0] = "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R 7 0 R " + ref(extra + 2) +
        "] /D << /OFF [6 0 R " + ref(extra + 2) + "] /Order [6 0 R 7 0 R] >> /Configs [<< /Name (Other) /ON [" +
        ref(extra + 2) + "] >>] >> >>";
    std::string kids;
    // Page i is object 12 + 2i and its content object 13 + 2i, matching the two entries that the
    // loop below fills. The first page is object 12, the second 14.
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(12 + 2 * i) + " 0 R ";
    // The resources are inherited from the page tree.
    o[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " /Resources 4 0 R >>";
    o[2] = "<< >>";
    o[3] = "<< /Font << /F1 8 0 R >> /Properties << /off 6 0 R /on 7 0 R /md 9 0 R /cfg " + ref(extra + 2) +
        " >> /XObject << /FmOff 10 0 R /ImOff 11 0 R /FmVe " + ref(extra) + " /ImAll " + ref(extra + 1) +
        " /FmCfg " + ref(extra + 3) + " >> >>";
    o[4] = "<< >>";
    o[5] = "<< /Type /OCG /Name (Off by default) >>";
    o[6] = "<< /Type /OCG /Name (On by default) >>";
    o[7] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    // /AnyOn needs at least one group on, and its one group is off, so /md hides its content.
    o[8] = "<< /Type /OCMD /OCGs [6 0 R] /P /AnyOn >>";
    // The form and the image after it carry /OC themselves, so they are hidden at Do although the
    // page has no marked content around them.
    o[9] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /OC 6 0 R /Resources << /Font << /F1 8 0 R >> >>",
                  bar);
    o[10] = Stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8"
                   " /Filter /ASCIIHexDecode /OC 6 0 R",
                   "0000>");
    for (size_t i = 0; i < pages.size(); ++i) {
        o[11 + 2 * i] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(13 + 2 * i) +
                        " 0 R >>";
        // The blue square comes before any layer, so the page has something visible even when the
        // rest of it is hidden.
        o[12 + 2 * i] = Stream("", "0 0 1 rg 20 20 30 30 re f " + pages[i]);
    }
    // The expression asks for groups 6 and 7 together. Group 6 is off, so a reader that knows /VE
    // hides the form.
    o[extra] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /OC << /Type /OCMD /VE [/And 6 0 R 7 0 R] >>"
                      " /Resources << /Font << /F1 8 0 R >> >>",
                      bar);
    // /AllOff asks for both groups to be off. Group 7 is on, so the image is hidden.
    o[extra + 1] = Stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray"
                          " /BitsPerComponent 8 /Filter /ASCIIHexDecode /OC << /Type /OCMD /OCGs [6 0 R 7 0 R] /P /AllOff >>",
                          "0000>");
    o[extra + 2] = "<< /Type /OCG /Name (On in another configuration) >>";
    o[extra + 3] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /OC " + ref(extra + 2) +
                          " /Resources << /Font << /F1 8 0 R >> >>",
                          bar);
    return BuildPdf(o);
}

// Paints one image through one graphics state the given number of times, so that the cost of
// looking up the same resource again and again shows.
std::string ManyUsesOfOneResourcePdf(int uses)
{
    std::string content;
    // The uses fill a grid of 50 columns and 70 rows in steps of 10: use 123 is in column 23 and
    // row 2, at x = 230 and y = 20. After 3500 uses the places repeat. The q and Q keep the
    // matrices from adding up.
    for (int i = 0; i < uses; ++i)
        content += "q /G gs 10 0 0 10 " + std::to_string(i % 50 * 10) + " " + std::to_string(i / 50 % 70 * 10) +
            " cm /Im Do Q\n";
    // The resource categories are objects of their own, first read when MuPDF looks for
    // overprint as it loads the page (a transparency group spares it the look for blending).
    std::vector<std::string> o(7);
    o[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[1] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    o[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
           " /Group << /S /Transparency >> /Resources << /XObject 6 0 R /ExtGState 7 0 R >> >>";
    o[3] = Stream("", content);
    o[4] = Stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8"
                  " /Filter /ASCIIHexDecode",
                  "0080>");
    o[5] = "<< /Im 5 0 R >>";
    o[6] = "<< /G << /OP true /ca 0.9 >> >>";
    return BuildPdf(o);
}

// A single page with the crossing case of OptionalContentPdf: the hidden sequence opens before BT
// and ends between two shows of the same text object. SECRET belongs to the layer and SHOWN does
// not.
std::string CrossingMarkParagraphPdf()
{
    std::vector<std::string> o(6);
    o[0] = "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >> >>";
    o[1] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    o[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
           " /Resources << /Font << /F1 6 0 R >> /Properties << /off 5 0 R >> >> >>";
    o[3] = Stream("", "/OC /off BDC 0 g 100 560 300 80 re f BT /F1 14 Tf 0 g 110 612 Td (SECRET) Tj EMC ( SHOWN) Tj ET");
    o[4] = "<< /Type /OCG /Name (Off by default) >>";
    o[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    return BuildPdf(o);
}

// Uses of form XObjects that are scaled, turned, nested and grouped, with page text between them.
// The logos of the grid come first in the content, so they are the first twenty objects.
std::string FormsPdf()
{
    std::string page;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The scale runs through 0.6, 0.8 and 1.0 along rows and columns, so neighbours differ
            // in size.
            const float scale = 0.6f + 0.2f * static_cast<float>((row + column) % 3);
            // Since row * 4 is a multiple of 4, this holds for column 3 alone: the last column is
            // turned by a quarter, and its forms extend to the left of x.
            const int angle = (row * 4 + column) % 4 == 3 ? 1 : 0;
            const std::string x = std::to_string(40 + column * 130);
            const std::string y = std::to_string(60 + row * 110);
            if (angle)
                page += "q 0 " + std::to_string(scale) + " " + std::to_string(-scale) + " 0 " + x + " " + y +
                    " cm /Logo Do Q\n";
            else
                page += "q " + std::to_string(scale) + " 0 0 " + std::to_string(scale) + " " + x + " " + y +
                    " cm /Logo Do Q\n";
        }
    }
    page += "q 1 0 0 1 40 620 cm /Nested Do Q\nq 1 0 0 1 200 620 cm /Turned Do Q\n"
            "q 1 0 0 1 360 620 cm /Group Do Q\n"
            "BT /F1 16 Tf 40 760 Td (Forms: page text between XObjects) Tj ET\n"
            "q 0.5 0 0 0.5 420 740 cm /Nested Do Q\n";

    std::vector<std::string> o(9);
    o[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[1] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    o[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
           " /Resources << /Font << /F1 5 0 R >> /XObject << /Logo 6 0 R /Nested 7 0 R /Turned 8 0 R /Group 9 0 R >> "
           ">> >>";
    o[3] = Stream("", page);
    o[4] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    o[5] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources << /Font << /F1 5 0 R >> >>",
                  "0 0.4 0.8 rg 0 0 100 50 re f 1 1 0 RG 3 w 5 5 90 40 re S BT /F1 12 Tf 1 g 10 20 Td (Logo) Tj ET");
    // Draws the logo twice at half size, finding it through the form's own resources. The page
    // also uses this form at scale 0.5, which makes the logos there a quarter of their size.
    o[6] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources << /XObject << /Logo 6 0 R >> >>",
                  "q 0.5 0 0 0.5 0 0 cm /Logo Do Q q 0.5 0 0 0.5 50 25 cm /Logo Do Q");
    // The form's own matrix, a turn of 30 degrees and a shift of 30, applies before the cm of the
    // page, so the place on the page depends on both.
    o[7] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Matrix [0.866 0.5 -0.5 0.866 30 0]"
                  " /Resources << /XObject << /Logo 6 0 R >> /Font << /F1 5 0 R >> >>",
                  "/Logo Do BT /F1 9 Tf 0 g 0 55 Td (turned form) Tj ET");
    o[8] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 60] /Group << /S /Transparency /K true >>"
                  " /Resources << /ExtGState << /G << /ca 0.5 >> >> >>",
                  "/G gs 1 0 0 rg 0 0 60 60 re f 0 0 1 rg 40 0 60 60 re f");
    return BuildPdf(o);
}

// Writes the bytes and gives the path back, so that a call can stand directly inside the one that
// opens the file.
std::string WriteFixture(const std::string& folder, const std::string& name, const std::string& bytes)
{
    const std::string path = folder + "/" + name;
    WriteFileBytes(path, bytes);
    return path;
}

std::string DataFile(const std::string& name)
{
    return std::string(ORVEND_TEST_DATA_DIR) + "/content/" + name;
}

// Runs the script and returns the path of the book, or an empty string if the command fails. The
// name book-<pages>.pdf is put together here, so it must agree with the one the script writes.
std::string MakeBook(const std::string& folder, int pages)
{
    const std::string command = "python3 '" + std::string(ORVEND_SOURCE_DIR) + "/bench/make_bench_pdfs.py' '" + folder +
        "' " + std::to_string(pages) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return {};
    return folder + "/book-" + std::to_string(pages) + ".pdf";
}

// Returns the path, or an empty string if MuPDF fails to make or write the picture.
std::string WriteSolidPng(const std::string& path, int width, int height, uint32_t rgb)
{
    fz_context* ctx = orvend::engine::ThreadContext();
    fz_pixmap* pixmap = nullptr;
    // MuPDF reports errors with longjmp. fz_var keeps the compiler from holding the pointer in a
    // register, where its value could be lost on the way to fz_always.
    fz_var(pixmap);
    fz_try(ctx)
    {
        pixmap = fz_new_pixmap(ctx, fz_device_rgb(ctx), width, height, nullptr, 0);
        for (int y = 0; y < height; ++y) {
            // Rows are found through the stride, not through width * 3. Without an alpha channel a
            // pixel is 3 bytes, in the order red, green, blue.
            unsigned char* row = pixmap->samples + static_cast<size_t>(y) * pixmap->stride;
            for (int x = 0; x < width; ++x) {
                // The casts keep the low 8 bits, so 0xFF0000 is written as 255, 0, 0.
                row[3 * x] = static_cast<unsigned char>(rgb >> 16);
                row[3 * x + 1] = static_cast<unsigned char>(rgb >> 8);
                row[3 * x + 2] = static_cast<unsigned char>(rgb);
            }
        }
        fz_save_pixmap_as_png(ctx, pixmap, path.c_str());
    }
    fz_always(ctx)
    {
        // Runs after success and after an error alike. If the pixmap was not made the pointer is
        // null, which fz_drop_pixmap accepts.
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx)
    {
        return {};
    }
    return path;
}

// Returns a bitmap that the caller has to release, or null if a step fails. The matrix and the
// render context are let go of here.
IPD_DIBitmap* RenderAt(IPD_Page* page, int dpi)
{
    // Adding 0.5 before the cut rounds to the nearest pixel: 595 points at 150 dpi are 1239.58,
    // which gives 1240.
    int width = static_cast<int>(page->GetWidth() * dpi / 72.0f + 0.5f);
    int height = static_cast<int>(page->GetHeight() * dpi / 72.0f + 0.5f);
    // The rotation counts quarter turns, and after an odd number of them the page lies on its
    // side, so the bitmap's sides are swapped to match.
    if (page->GetRotation() % 2 == 1)
        std::swap(width, height);
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    if (page->GetDisplayMatrix(matrix.get(), 0, 0, width, height, 0) != 0)
        return nullptr;
    IPD_DIBitmap* bitmap = PDSDK_NewDIBitmap(PD_BITMAP_RGB, width, height);
    if (!bitmap)
        return nullptr;
    // The page is painted over white, so parts without content compare as white and not as
    // whatever the memory held.
    bitmap->Clear(0xFFFFFF);
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    PD_RenderOptions options;
    if (context->AppendPage(page, matrix.get()) != 0 || context->Render(bitmap, &options) != 0) {
        // The bitmap is a plain pointer, so it has to be released by hand on this way out.
        bitmap->Release();
        return nullptr;
    }
    return bitmap;
}

// Counts the pixels in which a colour channel differs by more than the tolerance and scales the
// count to a million pixels: 10 of 40,000 give 250.
double DifferingPerMillion(IPD_DIBitmap* a, IPD_DIBitmap* b, int tolerance)
{
    // A missing bitmap or a different size counts as wholly different, so a failed render cannot
    // pass as a match.
    if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight())
        return 1e6;
    const int width = a->GetWidth();
    const int height = a->GetHeight();
    long differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = PixelAt(*a, x, y);
            const uint32_t q = PixelAt(*b, x, y);
            int largest = 0;
            // Goes through the three colour channels and leaves the top byte out. A pixel is
            // judged by its largest difference, and a difference equal to the tolerance still
            // passes.
            for (int shift = 0; shift < 24; shift += 8)
                largest = std::max(
                    largest, std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255)));
            if (largest > tolerance)
                ++differing;
        }
    }
    return 1e6 * static_cast<double>(differing) / (static_cast<double>(width) * height);
}

}  // namespace orvend::test
