/*
 * Runs paragraph edits on an opened page and checks that their undo items restore and reapply the
 * paragraph exactly. Snapshots of text, glyph content, box and edited flag are taken around the
 * edits and compared after undo and redo. An edit fills the item passed to it, and the item is
 * later run against the analyser that holds the paragraph. The last two tests cover paragraphs
 * being removed, restored and created.
 */
#include <functional>
#include <string>
#include <vector>

#include "ParagraphEditFixture.h"

namespace orvend::test {
namespace {

// What a paragraph shows: its text, its box and every glyph it would be written with.
struct ParagraphSnapshot {
    std::string text;
    // Take() leaves this empty; Now() fills it, so only snapshots from Now() compare the glyphs.
    std::string content;
    std::vector<float> quad;
    int edited = 0;
    // Compares the floats of the box without tolerance, so an undo that leaves the box off by a
    // rounding error fails.
    bool operator==(const ParagraphSnapshot&) const = default;
};

ParagraphSnapshot Take(IPD_Paragraph* paragraph)
{
    ParagraphSnapshot snapshot;
    // An empty paragraph would give a last index of -1, so it yields an empty string without
    // calling GetText().
    snapshot.text = paragraph->CountChars() ? paragraph->GetText(0, paragraph->CountChars() - 1) : "";
    float quad[8];
    paragraph->GetQuad(quad);
    snapshot.quad.assign(quad, quad + 8);
    snapshot.edited = paragraph->IsEdited();
    return snapshot;
}

class ParagraphUndoTest : public ParagraphEditTest {
protected:
    ParagraphSnapshot Now() const
    {
        ParagraphSnapshot snapshot = Take(m_paragraph);
        snapshot.content = ContentOf(m_paragraph);
        return snapshot;
    }
    // Null until a test sets it after Open(); Now() dereferences it unchecked.
    IPD_Paragraph* m_paragraph = nullptr;
};

using EditStep = std::function<int(IPD_Paragraph*, IPD_ParaUndoItem*)>;

TEST_F(ParagraphUndoTest, EveryEditUndoesAndRedoesExactly)
{
    ASSERT_TRUE(Open(TextLines(1, {"The quick brown fox jumps over", "the lazy dog and runs away."})));
    ASSERT_EQ(1, m_analyser->CountParagraphs());
    m_paragraph = Paragraph(0);
    // The order matters: each step's offsets refer to the text left by the steps before it. The
    // insertion at 10, for example, shifts all later characters by seven.
    const std::vector<std::pair<int, EditStep>> steps = {
        {PD_PARA_CHANGE_COLOR, [](auto p, auto u) { return p->SetTextColor(4, 9, 0xFF008000, u); }},
        {PD_PARA_CHANGE_INSERT,
         [](auto p, auto u) { return p->InsertText(10, nullptr, 0, 0xFF000000, "and 中文 ", 0, 0, -1, u); }},
        {PD_PARA_CHANGE_DELETE, [](auto p, auto u) { return p->DeleteRange(0, 4, u); }},
        {PD_PARA_CHANGE_LINE_BREAK, [](auto p, auto u) { return p->BreakLine(12, u); }},
        {PD_PARA_CHANGE_BOLD, [](auto p, auto u) { return p->SetBold(0, 20, 1, u); }},
        {PD_PARA_CHANGE_SIZE, [](auto p, auto u) { return p->SetFontSize(5, 30, 16, u); }},
        {PD_PARA_CHANGE_ITALIC, [](auto p, auto u) { return p->SetItalic(2, 8, 1, u); }},
        {PD_PARA_CHANGE_UNDERLINE, [](auto p, auto u) { return p->SetUnderline(1, 40, 1, u); }},
        {PD_PARA_CHANGE_SUPERSCRIPT, [](auto p, auto u) { return p->SetScript(3, 4, 1, u); }},
        {PD_PARA_CHANGE_ALIGNMENT, [](auto p, auto u) { return p->SetAlignment(20, 20, PD_ALIGN_RIGHT, u); }},
        {PD_PARA_CHANGE_DELETE, [](auto p, auto u) { return p->DeleteChar(7, u); }},
        {PD_PARA_CHANGE_MOVE, [](auto p, auto u) { return p->Translate(15, -40, u); }},
    };
    // Holds one entry more than items: states[i] is the paragraph before step i and states[i + 1]
    // after it.
    std::vector<ParagraphSnapshot> states{Now()};
    std::vector<UndoPtr> items;
    for (const auto& [type, step] : steps) {
        items.emplace_back(PDSDK_CreateParaUndoItem(type));
        // Edits return nonzero when they changed something, whereas Undo() and Redo() return 0 on
        // success.
        ASSERT_NE(0, step(m_paragraph, items.back().get())) << items.size();
        ASSERT_EQ(1, items.back()->HasChange());
        EXPECT_EQ(type, items.back()->GetChangeType());
        states.push_back(Now());
        // A step without visible effect would make its undo check pass for nothing.
        ASSERT_NE(states[states.size() - 2], states.back()) << items.size();
    }
    // Newest first, since each item was recorded on top of the earlier edits. The decrement in the
    // condition lets the unsigned index run from 11 down to 0 without wrapping.
    for (size_t i = items.size(); i-- > 0;) {
        ASSERT_EQ(0, items[i]->Undo(m_analyser.get()));
        EXPECT_EQ(states[i], Now()) << "undo of step " << i;
    }
    EXPECT_EQ(0, m_paragraph->IsEdited());
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_EQ(0, items[i]->Redo(m_analyser.get()));
        EXPECT_EQ(states[i + 1], Now()) << "redo of step " << i;
    }
}

TEST_F(ParagraphUndoTest, AnItemHandedToSeveralEditsUndoesThemAsOne)
{
    ASSERT_TRUE(Open(TextLines(1, {"Paste here"})));
    m_paragraph = Paragraph(0);
    const ParagraphSnapshot before = Now();
    UndoPtr item(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_INSERT));
    ASSERT_EQ(1, m_paragraph->InsertText(5, nullptr, 0, 0xFF000000, "first", 0, 0, -1, item.get()));
    // The edit position left by the insertion lies after "first", so the break and the next text
    // follow on without counting characters.
    ASSERT_EQ(1, m_paragraph->BreakLine(m_paragraph->GetEditPosition(), item.get()));
    ASSERT_EQ(1,
              m_paragraph->InsertText(m_paragraph->GetEditPosition(), nullptr, 0, 0xFF000000, "second", 0, 0, -1,
                                      item.get()));
    const ParagraphSnapshot after = Now();
    // Offset 5 is the space in "Paste here", so that space ends up after "second".
    EXPECT_EQ("Pastefirst\r\nsecond here", after.text);
    ASSERT_EQ(0, item->Undo(m_analyser.get()));
    EXPECT_EQ(before, Now());
    ASSERT_EQ(0, item->Redo(m_analyser.get()));
    EXPECT_EQ(after, Now());
}

TEST_F(ParagraphUndoTest, AnItemThatChangedNothingCannotUndo)
{
    ASSERT_TRUE(Open(TextLines(1, {"Nothing changes"})));
    m_paragraph = Paragraph(0);
    UndoPtr item(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_DELETE));
    // The text has 15 characters, so this is an empty range at its very end.
    EXPECT_EQ(0, m_paragraph->DeleteRange(15, 15, item.get()));
    EXPECT_EQ(0, item->HasChange());
    EXPECT_EQ(PD_ERROR, item->Undo(m_analyser.get()));
    EXPECT_EQ(PD_ERROR, item->Redo(m_analyser.get()));
    EXPECT_EQ(PD_ERROR, item->Undo(nullptr));
}

TEST_F(ParagraphUndoTest, DeletedParagraphsComeBackAtTheirIndex)
{
    // The two empty lines between texts separate the paragraphs: seven lines give three.
    ASSERT_TRUE(Open(TextLines(1, {"First paragraph.", "", "", "Second paragraph.", "", "", "Third one."})));
    ASSERT_EQ(3, m_analyser->CountParagraphs());
    IPD_Paragraph* second = Paragraph(1);
    UndoPtr item(PDSDK_CreateParaUndoItem(PD_PARA_CHANGE_DELETE_PARAGRAPH));
    ASSERT_EQ(0, m_analyser->DeleteParagraph(second, item.get()));
    EXPECT_EQ(2, m_analyser->CountParagraphs());
    EXPECT_EQ("Third one.", TextOf(Paragraph(1)));
    EXPECT_EQ(PD_ERROR, m_analyser->DeleteParagraph(second, nullptr));
    ASSERT_EQ(0, item->Undo(m_analyser.get()));
    EXPECT_EQ(3, m_analyser->CountParagraphs());
    // Compares pointers, not text: undo puts the same object back at index 1.
    EXPECT_EQ(second, Paragraph(1));
    ASSERT_EQ(0, item->Redo(m_analyser.get()));
    EXPECT_EQ(2, m_analyser->CountParagraphs());
}

TEST_F(ParagraphUndoTest, NewParagraphsTakeTypingAndGrowWithIt)
{
    ASSERT_TRUE(Open(TextLines(1, {"Existing text"})));
    const PointF at{100, 500};
    IPD_Paragraph* added = m_analyser->NewParagraph(&at, 20, 12);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(2, m_analyser->CountParagraphs());
    EXPECT_EQ(PD_PARA_EDITABLE, added->GetEditRefusal());
    EXPECT_EQ(0, added->CountChars());
    float quad[8];
    added->GetQuad(quad);
    EXPECT_NEAR(100, quad[0], 0.01);
    EXPECT_NEAR(500, quad[5], 0.5);  // the top
    // Even entries of the quad are x coordinates and odd ones y; an empty paragraph already has a
    // box to measure.
    const float emptyWidth = quad[2] - quad[0];
    ASSERT_EQ(1,
              added->InsertText(0, added->GetFontAt(0), 12, 0xFF000000, "A new line of typed text", 0, 0, 0, nullptr));
    added->GetQuad(quad);
    EXPECT_GT(quad[2] - quad[0], std::max(emptyWidth, 100.0f));
    EXPECT_EQ(1, added->CountLines());  // it widens instead of wrapping
    // The point used to create the paragraph must still hit it after it has grown.
    EXPECT_EQ(added, m_analyser->ParagraphAt(&at));
}

}  // namespace
}  // namespace orvend::test
