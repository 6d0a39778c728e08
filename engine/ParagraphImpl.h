#pragma once
// Internal to the engine: a paragraph over one text block of a shared text layout.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/IPD_Paragraph.h"
#include "engine/TextLayout.h"

namespace orvend::engine {

class ParagraphImpl final : public IPD_Paragraph {
public:
    ParagraphImpl(std::shared_ptr<const TextLayout> layout, int block);

    // True when the point lies in the paragraph's box, edges included.
    bool Contains(const PointF& point) const;

    void GetQuad(float quad[8]) override;
    int GetOrientation() override;
    int CountChars() override;
    int CountLines() override;
    int GetFirstCharIndex() override;
    const char* GetText(int from, int to) override;
    int GetCharIndexAtPoint(const PointF* point) override;
    int IndexAtPoint(const PointF* point) override;
    int PositionAtPoint(const PointF* point) override;
    int GetCharPosition(int position, PointF* upperLeft, PointF* lowerRight) override;
    int GetParagraphRange(int position, int* first, int* last) override;
    int GetSentenceRange(int position, int* first, int* last) override;

private:
    bool IsPosition(int position) const;
    const TextLine* NearestLine(const PointF& point) const;
    // The sentences as (first, last) positions, trailing white space left out.
    std::vector<std::pair<int, int>> Sentences() const;
    // Where the sentence whose terminator is at position ends (after repeated terminators
    // and closing marks), or -1 when the terminator does not end a sentence there.
    int SentenceEndAfter(int position) const;
    int CodeAt(int position) const;

    std::shared_ptr<const TextLayout> m_layout;
    const TextBlock* m_block;
    int m_first;  // text-page index of position 0
    int m_last;  // text-page index of the last position
    std::string m_text;
};

}  // namespace orvend::engine
