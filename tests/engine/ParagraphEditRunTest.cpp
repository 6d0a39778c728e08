// A run of replacements in one paragraph (PDSDK_BeginParagraphEdits .. End, as Replace all makes
// them): laid out and written once, it leaves the page and the undo item as the same replacements
// made one by one do; a run whose result would cover the text below is taken back whole, so that
// the caller can make its replacements one by one, each checked on its own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FragmentTestSupport.h"
#include "ParagraphEditFixture.h"
#include "engine/PageImpl.h"

namespace orvend::test {
namespace {

constexpr unsigned kBlack = 0xFF000000;

std::string BytesOfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RunCase {
    const char* name;
    const char* word;
    const char* replacement;
    bool fits;  // the run's result leaves the text below uncovered
};

void PrintTo(const RunCase& value, std::ostream* out)
{
    *out << value.name;
}

class ParagraphEditRunTest : public ParagraphEditTest, public testing::WithParamInterface<RunCase> {
protected:
    // A paragraph of three lines with the word in each, and a heading close below it.
    bool OpenPage()
    {
        std::vector<FixtureLine> lines = TextLines(1, {"The red fox and the grey fox ran", "over the hill where a fox",
                                                       "slept in the sun all day long."});
        FixtureLine below;
        below.size = 20;
        below.y = 652;
        below.text = "Heading";
        lines.push_back(below);
        if (!Open(lines))
            return false;
        m_paragraph = Paragraph(0);
        return m_paragraph && TextOf(m_paragraph).find("Heading") == std::string::npos;
    }
    // The word's positions in the paragraph, from the last to the first.
    std::vector<std::pair<int, int>> Hits() const
    {
        const std::string word = GetParam().word;
        const int length = static_cast<int>(word.size());
        std::vector<std::pair<int, int>> hits;
        for (int p = m_paragraph->CountChars() - length; p >= 0; --p) {
            const char* text = m_paragraph->GetText(p, p + length - 1);
            if (text && word == text)
                hits.emplace_back(p, p + length);
        }
        return hits;
    }
    int ReplaceEach(const std::vector<std::pair<int, int>>& hits, IPD_ParaUndoItem* undo)
    {
        int replaced = 0;
        for (const auto& [from, to] : hits)
            replaced += PDSDK_ReplaceParagraphText(m_analyser.get(), m_paragraph, from, to, GetParam().replacement,
                                                   undo, nullptr);
        return replaced;
    }
    uint64_t ContentVersion() const { return engine::PageImpl::From(m_page.get())->ContentVersion(); }

    IPD_Paragraph* m_paragraph = nullptr;
};

TEST_P(ParagraphEditRunTest, ARunWritesWhatTheReplacementsOneByOneWriteOrIsTakenBackWhole)
{
    const RunCase& c = GetParam();
    // One by one, as before runs existed: the reference.
    ASSERT_TRUE(OpenPage());
    const std::vector<std::pair<int, int>> hits = Hits();
    ASSERT_EQ(3u, hits.size());
    const std::string originalText = TextOf(m_paragraph);
    UndoPtr eachUndo(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    const int eachReplaced = ReplaceEach(hits, eachUndo.get());
    const std::string eachText = TextOf(m_paragraph);
    const std::string eachContent = ContentOf(m_paragraph);
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("each.pdf")));

    // The same replacements in a run.
    ASSERT_TRUE(OpenPage());
    const uint64_t versionBefore = ContentVersion();
    UndoPtr runUndo(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    PDSDK_BeginParagraphEdits(m_paragraph, runUndo.get());
    EXPECT_EQ(3, ReplaceEach(hits, runUndo.get())) << "in a run each replacement is taken, the run checked at its end";
    EXPECT_EQ(versionBefore, ContentVersion()) << "the page is written once, at the end of the run";
    const int ended = PDSDK_EndParagraphEdits(m_paragraph);
    if (c.fits) {
        ASSERT_EQ(1, ended);
        EXPECT_EQ(3, eachReplaced);
        EXPECT_NE(versionBefore, ContentVersion());
    } else {
        // Taken back whole: the paragraph, the page and the undo item as they were.
        ASSERT_EQ(0, ended);
        EXPECT_LT(eachReplaced, 3) << "one by one, a replacement that covers the heading is refused";
        EXPECT_EQ(originalText, TextOf(m_paragraph));
        EXPECT_EQ(0, m_paragraph->IsEdited());
        EXPECT_EQ(versionBefore, ContentVersion());
        EXPECT_EQ(0, runUndo->HasChange());
        // The caller then makes them one by one.
        EXPECT_EQ(eachReplaced, ReplaceEach(hits, runUndo.get()));
    }
    EXPECT_EQ(eachText, TextOf(m_paragraph));
    EXPECT_EQ(eachContent, ContentOf(m_paragraph));
    ASSERT_TRUE(SaveDocument(m_document.get(), PathIn("run.pdf")));
    EXPECT_EQ(BytesOfFile(PathIn("each.pdf")), BytesOfFile(PathIn("run.pdf")));

    // One undo puts the paragraph back as it was before the run.
    ASSERT_EQ(eachReplaced > 0 ? 1 : 0, runUndo->HasChange());
    if (eachReplaced > 0) {
        ASSERT_EQ(0, runUndo->Undo(m_analyser.get()));
        EXPECT_EQ(originalText, TextOf(m_paragraph));
    }
}

const RunCase kRunCases[] = {
    {"shorter", "fox", "ox", true},
    {"longer_within_the_lines", "fox", "foxy", true},
    // One by one the last two are taken; the first would push a line onto the heading.
    {"longer_the_first_onto_the_heading", "fox", "foxes", false},
    {"longer_each_onto_the_heading", "fox", "wolverines of the northern forest", false},
};

INSTANTIATE_TEST_SUITE_P(Replacements, ParagraphEditRunTest, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvend::test
