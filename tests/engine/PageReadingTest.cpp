// One reading of a page for several users (Replace all reads each page once for its hits and for
// the paragraphs it edits): the text page an analyser hands out is the page's own text, a second
// analyser of the page takes the first one's reading and makes the same paragraphs as a fresh
// reading, and edits made through it write the same file; once the page's content changed,
// nothing of the old reading is handed out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ContentFixtures.h"
#include "FragmentTestSupport.h"
#include "ParagraphEditFixture.h"
#include "TextPageFixtures.h"
#include "engine/TextPageImpl.h"

namespace orvend::test {
namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A save gives a file that has an identifier a new second half (made from the time of the save).
std::string WithoutFileId(std::string bytes)
{
    const size_t at = bytes.rfind("/ID[");
    const size_t end = at == std::string::npos ? at : bytes.find(']', at);
    if (end != std::string::npos)
        bytes.erase(at, end + 1 - at);
    return bytes;
}

// Where two files' bytes part, with a little of each from there, for a failure to show.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    const auto at = size_t(std::mismatch(a.begin(), a.begin() + common, b.begin()).first - a.begin());
    const size_t from = at > 60 ? at - 60 : 0;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
        std::to_string(at) + ":\n" + a.substr(from, 160) + "\n----\n" + b.substr(from, 160);
}

const engine::TextLayout* LayoutOf(IPD_TextPage* text)
{
    return text ? engine::TextPageImpl::From(text)->Layout().get() : nullptr;
}

struct ReadingSnapshot {
    std::vector<std::string> texts, contents;
    std::vector<int> refusals;
};

class PageReadingTest : public ParagraphEditTest, public testing::WithParamInterface<const char*> {
protected:
    std::string Fixture()
    {
        const std::string name = GetParam();
        if (name == "book")
            return MakeBook(m_dir, 2);
        if (name == "hardcases")
            return WriteFixture(m_dir, "hardcases.pdf", HardCasesPdf());
        return DataFile(name);
    }
    static ReadingSnapshot ParagraphsOf(IPD_LogicalStructAnalyser* analyser)
    {
        ReadingSnapshot s;
        for (int i = 0; i < analyser->CountParagraphs(); ++i) {
            IPD_Paragraph* paragraph = analyser->GetParagraph(i);
            s.texts.push_back(TextOf(paragraph));
            s.contents.push_back(ContentOf(paragraph));
            s.refusals.push_back(paragraph->GetEditRefusal());
        }
        return s;
    }
    // The first editable paragraph with four letters in a row: their place.
    static IPD_Paragraph* WordToReplace(IPD_LogicalStructAnalyser* analyser, int* from, int* to)
    {
        for (int i = 0; i < analyser->CountParagraphs(); ++i) {
            IPD_Paragraph* paragraph = analyser->GetParagraph(i);
            if (paragraph->GetEditRefusal() != PD_PARA_EDITABLE)
                continue;
            for (int p = 0; p + 4 <= paragraph->CountChars(); ++p) {
                const char* text = paragraph->GetText(p, p + 3);
                const std::string word = text ? text : "";
                if (word.size() == 4 && std::all_of(word.begin(), word.end(), [](char c) {
                        return std::isalpha(static_cast<unsigned char>(c)) != 0;
                    })) {
                    *from = p;
                    *to = p + 4;
                    return paragraph;
                }
            }
        }
        return nullptr;
    }
};

TEST_P(PageReadingTest, TheAnalysersTextPageIsThePagesOwnText)
{
    ASSERT_TRUE(OpenFile(Fixture()));
    TextPagePtr own(m_page->GetTextPage());
    TextPagePtr read(m_analyser->GetTextPage());
    ASSERT_TRUE(own && read);
    ASSERT_EQ(0, own->Load());
    ASSERT_EQ(0, read->Load());
    ASSERT_EQ(own->CountChars(), read->CountChars());
    ASSERT_GT(read->CountChars(), 0);
    EXPECT_STREQ(own->GetText(0, own->CountChars()), read->GetText(0, read->CountChars()));
    for (int i = 0; i < own->CountChars(); ++i) {
        PointF a, b, c, d;
        ASSERT_EQ(own->GetCharBox(i, &a, &b), read->GetCharBox(i, &c, &d));
        EXPECT_TRUE(a.x == c.x && a.y == c.y && b.x == d.x && b.y == d.y) << "character " << i;
    }
}

TEST_P(PageReadingTest, ASecondAnalyserTakesTheReadingAndMakesTheParagraphsOfAFreshOne)
{
    const std::string file = Fixture();
    ASSERT_TRUE(OpenFile(file));
    // A second analyser while the first lives: the same reading, not a new one.
    AnalyserPtr second(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(0, second->Analyse(m_page.get()));
    TextPagePtr firstText(m_analyser->GetTextPage()), secondText(second->GetTextPage());
    ASSERT_NE(nullptr, LayoutOf(firstText.get()));
    EXPECT_EQ(LayoutOf(firstText.get()), LayoutOf(secondText.get()));
    const ReadingSnapshot shared = ParagraphsOf(second.get());

    // Taken once: a third analyser reads the page afresh, and so does one after both are gone.
    AnalyserPtr third(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(0, third->Analyse(m_page.get()));
    TextPagePtr thirdText(third->GetTextPage());
    EXPECT_NE(LayoutOf(firstText.get()), LayoutOf(thirdText.get()));
    const ReadingSnapshot fresh = ParagraphsOf(third.get());
    EXPECT_EQ(fresh.texts, shared.texts);
    EXPECT_EQ(fresh.contents, shared.contents);
    EXPECT_EQ(fresh.refusals, shared.refusals);

    // An edit through the shared reading writes the file an edit through a fresh one writes.
    int from = 0, to = 0;
    IPD_Paragraph* paragraph = WordToReplace(second.get(), &from, &to);
    if (!paragraph)
        GTEST_SKIP() << "no editable word on the first page";
    UndoPtr undo(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    ASSERT_EQ(1, PDSDK_ReplaceParagraphText(second.get(), paragraph, from, to, "motor", undo.get(), nullptr));
    ASSERT_EQ(0, paragraph->Commit());
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("shared.pdf")));
    secondText.reset();
    second.reset();
    third.reset();

    ASSERT_TRUE(OpenFile(file));
    paragraph = WordToReplace(m_analyser.get(), &from, &to);
    ASSERT_NE(nullptr, paragraph);
    UndoPtr freshUndo(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    ASSERT_EQ(1, PDSDK_ReplaceParagraphText(m_analyser.get(), paragraph, from, to, "motor", freshUndo.get(), nullptr));
    ASSERT_EQ(0, paragraph->Commit());
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("fresh.pdf")));
    const std::string freshBytes = WithoutFileId(FileBytes(PathIn("fresh.pdf")));
    const std::string sharedBytes = WithoutFileId(FileBytes(PathIn("shared.pdf")));
    EXPECT_TRUE(freshBytes == sharedBytes) << FirstDifference(freshBytes, sharedBytes);
}

TEST_P(PageReadingTest, AfterAWriteTheOldReadingIsNotHandedOut)
{
    ASSERT_TRUE(OpenFile(Fixture()));
    int from = 0, to = 0;
    IPD_Paragraph* paragraph = WordToReplace(m_analyser.get(), &from, &to);
    if (!paragraph)
        GTEST_SKIP() << "no editable word on the first page";
    UndoPtr undo(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    ASSERT_EQ(1, PDSDK_ReplaceParagraphText(m_analyser.get(), paragraph, from, to, "motor", undo.get(), nullptr));
    ASSERT_EQ(0, paragraph->Commit());
    EXPECT_EQ(nullptr, m_analyser->GetTextPage()) << "the page's text is no longer what was read";
    // A new analyser, the first still alive, reads the page as written.
    AnalyserPtr next(PDSDK_CreateLogicalStructAnalyser());
    ASSERT_EQ(0, next->Analyse(m_page.get()));
    TextPagePtr text(next->GetTextPage()), own(m_page->GetTextPage());
    ASSERT_TRUE(text && own);
    ASSERT_EQ(0, own->Load());
    ASSERT_EQ(own->CountChars(), text->CountChars());
    const std::string written = text->GetText(0, text->CountChars());
    EXPECT_EQ(std::string(own->GetText(0, own->CountChars())), written);
    EXPECT_NE(std::string::npos, written.find("motor"));
}

INSTANTIATE_TEST_SUITE_P(Files, PageReadingTest, testing::Values("book", "hardcases", "tex-paper.pdf", "cjk.pdf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find_first_of(".-"));
                         });

}  // namespace
}  // namespace orvend::test
