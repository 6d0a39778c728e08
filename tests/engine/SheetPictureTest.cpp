// A recorded sheet is drawn on a thread of its own (the print preview's) while the thread that
// recorded it may stop it at any time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "DocumentTestSupport.h"
#include "common/PdfBuilder.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_SheetWriter.h"
#include "engine/PDSDK.h"

namespace orvend::test {
namespace {

// A letter page of small squares, each a fill of its own: a drawing that looks at its stop
// between them.
std::string ManySquaresPdf(int squares)
{
    std::string content = "0 g\n";
    char line[48];
    for (int i = 0; i < squares; ++i) {
        std::snprintf(line, sizeof line, "%d %d 3 3 re f\n", 10 + (i * 7) % 590, 10 + (i / 84 * 5) % 770);
        content += line;
    }
    const std::string stream =
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    return BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>", stream});
}

class SheetPictureTest : public EngineDocumentTest {};

TEST_F(SheetPictureTest, AStopFromAnotherThreadEndsTheDrawingAsStopped)
{
    const std::string path = PathIn("squares.pdf");
    WriteFileBytes(path, ManySquaresPdf(60000));
    int status = -1;
    DocumentPtr document = LoadDocument(path, &status);
    ASSERT_EQ(PD_LOAD_OK, status);
    PagePtr page(document->GetPage(0));
    ASSERT_TRUE(page);
    EngineRef<IPD_SheetRecorder> recorder(PDSDK_NewSheetRecorder());
    ASSERT_EQ(PD_OK, recorder->BeginSheet(612, 792));
    ASSERT_EQ(PD_OK, recorder->PlacePage(page.get(), 0, 0, 612, 792, 0, nullptr));
    ASSERT_EQ(PD_OK, recorder->EndSheet());
    EngineRef<IPD_SheetPicture> picture(recorder->TakeSheet());
    ASSERT_TRUE(picture);

    constexpr int kWidth = 1224, kHeight = 1584;  // 2 pixels a point
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    int drawn = PD_OK;
    std::thread drawer([&] { drawn = picture->Draw(2, 0, pixels.data(), kWidth, kHeight, kWidth * 4); });
    picture->Stop();  // during the drawing or before it starts: either way it ends stopped
    drawer.join();
    EXPECT_EQ(PD_ERROR, drawn);
}

}  // namespace
}  // namespace orvend::test
