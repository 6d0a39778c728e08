#pragma once
// Internal to the engine: paragraphs from the text blocks of MuPDF's structured text.
#include <memory>
#include <vector>

#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/ParagraphImpl.h"
#include "engine/TextLayout.h"

namespace orvend::engine {

class LogicalStructAnalyserImpl final : public IPD_LogicalStructAnalyser {
public:
    void Release() override;
    int Analyse(IPD_Page* page) override;
    int Analyse(IPD_TextPage* textPage) override;
    int CountParagraphs() override;
    IPD_Paragraph* GetParagraph(int index) override;
    IPD_Paragraph* ParagraphAt(const PointF* point) override;

private:
    int TakeLayout(std::shared_ptr<const TextLayout> layout);

    std::vector<std::unique_ptr<ParagraphImpl>> m_paragraphs;
};

}  // namespace orvend::engine
