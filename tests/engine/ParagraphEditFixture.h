#pragma once
// A page of fixture text opened and analysed for editing, with readers of what a paragraph shows.
#include <string>
#include <vector>

#include "ParagraphFixtures.h"
#include "engine/IPD_ParaUndoItem.h"

namespace orvend::test {

using UndoPtr = EngineRef<IPD_ParaUndoItem>;

class ParagraphEditTest : public EngineDocumentTest {
protected:
    // Writes the lines as a fixture page, opens it and analyses the page for editing.
    bool Open(const std::vector<FixtureLine>& lines);
    // Opens an existing file and analyses its first page for editing.
    bool OpenFile(const std::string& path);
    IPD_Paragraph* Paragraph(int index) const { return m_analyser->GetParagraph(index); }

    // The whole text (line breaks as "\r\n").
    static std::string TextOf(IPD_Paragraph* paragraph);
    // The text of each line as the layout breaks it.
    static std::vector<std::string> LinesOf(IPD_Paragraph* paragraph);
    // The content operators the paragraph would be written with (fonts named by their BaseFont):
    // a full account of its glyphs, fonts, sizes, colours and places.
    static std::string ContentOf(IPD_Paragraph* paragraph);
    static PointF CaretTop(IPD_Paragraph* paragraph, int position);
    // The middle of the character at a position.
    static PointF MiddleOf(IPD_Paragraph* paragraph, int position);

    DocumentPtr m_document;
    PagePtr m_page;
    AnalyserPtr m_analyser;
};

}  // namespace orvend::test
