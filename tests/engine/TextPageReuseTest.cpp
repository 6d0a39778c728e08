// Text pages taken one after another reuse the arrays of the one released before: every page must
// still read exactly its own characters, and arrays someone else still holds are never reused.
#include <string>
#include <thread>
#include <vector>

#include "TextPageFixtures.h"
#include "engine/TextPageImpl.h"

namespace orvend::test {
namespace {

// Everything a text page tells about its characters.
struct TextSnapshot {
    int count = 0;
    std::string text;
    std::vector<FloatRect> boxes;
    bool operator==(const TextSnapshot&) const = default;
};

TextSnapshot SnapshotOf(IPD_TextPage* text)
{
    TextSnapshot snapshot;
    snapshot.count = text->CountChars();
    if (const char* all = snapshot.count > 0 ? text->GetTextRange(0, snapshot.count - 1) : nullptr)
        snapshot.text = all;
    for (int i = 0; i < snapshot.count; ++i) {
        PointF upperLeft, lowerRight;
        text->GetCharBox(i, &upperLeft, &lowerRight);
        snapshot.boxes.push_back(FloatRect{upperLeft.x, lowerRight.y, lowerRight.x, upperLeft.y});
    }
    return snapshot;
}

// Three pages: forty lines of text, two short lines, and none.
std::string ThreePagePdf()
{
    std::string many;
    for (int line = 0; line < 40; ++line)
        many += TextLine(72, 740 - 16 * line, "Line " + std::to_string(line) + " of the long page, with words");
    const std::vector<std::string> contents = {many, TextLine(100, 500, "Short page") + TextLine(100, 486, "two"), ""};
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [4 0 R 6 0 R 8 0 R] /Count 3 >>",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    for (const std::string& content : contents) {
        const int contentObject = static_cast<int>(objects.size()) + 2;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                          ">> /Contents " +
                          std::to_string(contentObject) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    return BuildPdf(objects);
}

class TextPageReuseTest : public EngineDocumentTest {
protected:
    void SetUp() override
    {
        EngineDocumentTest::SetUp();
        WriteFileBytes(PathIn("three.pdf"), ThreePagePdf());
        int status = -1;
        m_document = LoadDocument(PathIn("three.pdf"), &status);
        ASSERT_EQ(PD_LOAD_OK, status);
        ASSERT_EQ(3, m_document->CountPages());
    }

    TextPagePtr LoadText(int page)
    {
        PagePtr enginePage(m_document->GetPage(page));
        TextPagePtr text(enginePage ? enginePage->GetTextPage() : nullptr);
        EXPECT_TRUE(text);
        if (text) {
            EXPECT_EQ(0, text->Load());
        }
        return text;
    }

    // What each page reads on a thread of its own, which has no arrays to reuse.
    std::vector<TextSnapshot> FreshSnapshots()
    {
        std::vector<TextSnapshot> snapshots;
        std::thread reader([&] {
            for (int page = 0; page < 3; ++page)
                snapshots.push_back(SnapshotOf(LoadText(page).get()));
        });
        reader.join();
        return snapshots;
    }

    DocumentPtr m_document;
};

TEST_F(TextPageReuseTest, PagesReadOneAfterAnotherGiveTheirOwnCharactersAndBoxes)
{
    const std::vector<TextSnapshot> fresh = FreshSnapshots();
    ASSERT_GT(fresh[0].count, fresh[1].count);
    ASSERT_GT(fresh[1].count, 0);
    EXPECT_EQ(0, fresh[2].count);
    // Larger arrays reused for a smaller page, for a page without text, and grown again.
    for (int page : {0, 1, 2, 0, 2, 1, 1, 0}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(fresh[page], SnapshotOf(LoadText(page).get()));
    }
}

TEST_F(TextPageReuseTest, TheArraysOfAReleasedTextPageAreUsedForTheNext)
{
    size_t longCapacity = 0;
    {
        TextPagePtr text = LoadText(0);
        longCapacity = engine::TextPageImpl::From(text.get())->Layout()->chars.capacity();
    }
    TextPagePtr text = LoadText(1);
    // Fresh arrays would be sized for the short page's few characters.
    EXPECT_EQ(longCapacity, engine::TextPageImpl::From(text.get())->Layout()->chars.capacity());
    EXPECT_LT(text->CountChars(), static_cast<int>(longCapacity));
}

TEST_F(TextPageReuseTest, ALayoutThatAParagraphAnalysisStillHoldsIsNotReused)
{
    AnalyserPtr analyser(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_TRUE(analyser);
    std::string before;
    {
        TextPagePtr text = LoadText(1);
        ASSERT_EQ(0, analyser->Analyse(text.get()));
        ASSERT_GE(analyser->CountParagraphs(), 1);
        IPD_Paragraph* paragraph = analyser->GetParagraph(0);
        before = paragraph->GetText(0, paragraph->CountChars() - 1);
    }
    // The text page is gone; its characters live on in the analysis while another page is read.
    TextPagePtr other = LoadText(0);
    IPD_Paragraph* paragraph = analyser->GetParagraph(0);
    EXPECT_EQ(before, paragraph->GetText(0, paragraph->CountChars() - 1));
    EXPECT_EQ("Short page\r\ntwo", before);
}

}  // namespace
}  // namespace orvend::test
