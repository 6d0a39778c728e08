// What an edited paragraph keeps of the marked content its text was in.
#include <gtest/gtest.h>

#include <string>

#include "ContentFixtures.h"
#include "ParagraphEditFixture.h"
#include "RenderFixtures.h"

namespace orvend::test {
namespace {

// Dark pixels of the page drawn at 72 dpi inside a rectangle in PDF points.
int InkIn(IPD_Page* page, float left, float bottom, float right, float top)
{
    EngineRef<IPD_DIBitmap> bitmap(RenderAt(page, 72));
    int ink = 0;
    for (int y = static_cast<int>(792 - top); y < static_cast<int>(792 - bottom); ++y)
        for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x)
            if ((PixelAt(*bitmap, x, y) & 0xff) < 128)
                ++ink;
    return ink;
}

// MuPDF draws or hides the text of a text object as a whole, at its ET: the group here ends
// inside the text object, so all of the paragraph is drawn, and an edit must not hide it.
TEST_F(ParagraphEditTest, AParagraphDrawnWhereMarkedContentEndsInsideItsTextStaysDrawnAfterAnEdit)
{
    const std::string path = WriteFixture(m_dir, "crossing.pdf", CrossingMarkParagraphPdf());
    ASSERT_TRUE(OpenFile(path));
    ASSERT_GT(InkIn(m_page.get(), 105, 605, 260, 630), 0);
    EXPECT_EQ(InkIn(m_page.get(), 300, 565, 395, 600), 0);  // the bar of the group stays hidden
    IPD_Paragraph* paragraph = Paragraph(0);
    ASSERT_TRUE(paragraph);
    ASSERT_EQ(TextOf(paragraph), "SECRET SHOWN");
    ASSERT_EQ(1, paragraph->InsertText(0, nullptr, 0, 0xFF000000, "NOT ", 0, 0, -1, nullptr));
    EXPECT_GT(InkIn(m_page.get(), 105, 605, 300, 630), 0);
    EXPECT_EQ(InkIn(m_page.get(), 300, 565, 395, 600), 0);
}

}  // namespace
}  // namespace orvend::test
