#pragma once
// Internal to the engine: the paragraphs of a page, their editing and their undo bookkeeping.
#include <memory>
#include <vector>

#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/ParagraphImpl.h"
#include "engine/TextLayout.h"

namespace orvend::engine {

class DocumentImpl;
class PageTextReading;
struct PageLink;

class LogicalStructAnalyserImpl final : public IPD_LogicalStructAnalyser {
public:
    static LogicalStructAnalyserImpl* From(IPD_LogicalStructAnalyser* analyser)
    {
        return static_cast<LogicalStructAnalyserImpl*>(analyser);
    }

    void Release() override;
    int Analyse(IPD_Page* page) override;
    int Analyse(IPD_TextPage* textPage) override;
    IPD_TextPage* GetTextPage() override;
    int CountParagraphs() override;
    IPD_Paragraph* GetParagraph(int index) override;
    IPD_Paragraph* ParagraphAt(const PointF* point) override;
    IPD_Paragraph* NewParagraph(const PointF* at, float minWidth, float fontSize) override;
    int DeleteParagraph(IPD_Paragraph* paragraph, IPD_ParaUndoItem* undo) override;

    // The listed paragraph with the id; null when it is not in the list.
    ParagraphImpl* FindById(int id);
    // Puts a taken-out paragraph back at index, its text back on the page (undo of a deletion);
    // false when it is not held or the page cannot take it.
    bool Reinsert(int id, int index);
    // Takes a listed paragraph out again (redo of a deletion).
    bool Remove(int id);
    // Paragraphs taken out of the list, still held for undo: a commit removes their page text.
    const std::vector<std::unique_ptr<ParagraphImpl>>& Removed() const { return m_removed; }

private:
    // Makes the paragraphs of the reading Analyse took, when it has not yet.
    void MakeParagraphs();
    int TakeLayout(std::shared_ptr<const TextLayout> layout, std::shared_ptr<const std::vector<CharSource>> sources);
    // The paragraphs of lines that read upright as a turned page is shown, each in the frame
    // turned as the page is (none on a page without /Rotate).
    std::vector<ParagraphSource> TurnedPageParagraphs(const std::shared_ptr<const TextLayout>& layout,
                                                      const std::shared_ptr<const std::vector<CharSource>>& sources);

    DocumentImpl* m_document = nullptr;
    std::shared_ptr<PageLink> m_page;  // the page paragraphs are written into (null: read-only text)
    // The characters the last Analyse(IPD_Page*) read and the page's content version then.
    std::shared_ptr<const TextLayout> m_read;
    uint64_t m_readVersion = 0;
    const void* m_readPdfPage = nullptr;  // the MuPDF page read (a reload of the file binds another)
    std::shared_ptr<PageTextReading> m_pending;  // read, its paragraphs not made yet
    std::vector<std::unique_ptr<ParagraphImpl>> m_paragraphs;
    std::vector<std::unique_ptr<ParagraphImpl>> m_removed;
    int m_nextId = 1;
};

}  // namespace orvend::engine
