#include "engine/LogicalStructAnalyserImpl.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/TextPageImpl.h"
#include "engine/fonts/FontRegistry.h"
#include "engine/fonts/PageTextReader.h"
#include "engine/fonts/ParaUndoItemImpl.h"
#include "engine/fonts/ParagraphGrouper.h"
#include "engine/fonts/ParagraphStateBuilder.h"
#include "engine/fonts/TurnedFrame.h"

namespace orvend::engine {

void LogicalStructAnalyserImpl::Release()
{
    delete this;
}

int LogicalStructAnalyserImpl::TakeLayout(std::shared_ptr<const TextLayout> layout,
                                          std::shared_ptr<const std::vector<CharSource>> sources)
{
    m_paragraphs.clear();
    m_removed.clear();
    m_pending.reset();
    if (!layout)
        return PD_ERROR;
    std::vector<ParagraphSource> turned = TurnedPageParagraphs(layout, sources);
    std::vector<bool> placed(turned.size(), false);
    auto add = [&](ParagraphSource source) {
        m_paragraphs.push_back(std::make_unique<ParagraphImpl>(m_nextId++, m_document, std::move(source), m_page));
    };
    for (const auto& [firstLine, lastLine] : GroupLinesIntoParagraphs(*layout)) {
        // Lines a turned page shows upright are the turned frame's paragraphs, in the place of the
        // page's grouping of them (the order in which a point finds paragraphs stays the page's).
        const auto in = std::find_if(turned.begin(), turned.end(), [first = firstLine](const ParagraphSource& t) {
            return first >= t.firstLine && first <= t.lastLine;
        });
        if (in == turned.end()) {
            add(ParagraphSource{layout, sources, firstLine, lastLine});
        } else if (!placed[static_cast<size_t>(in - turned.begin())]) {
            placed[static_cast<size_t>(in - turned.begin())] = true;
            add(*in);
        }
    }
    for (size_t i = 0; i < turned.size(); ++i)
        if (!placed[i])
            add(turned[i]);
    return PD_OK;
}

std::vector<ParagraphSource>
LogicalStructAnalyserImpl::TurnedPageParagraphs(const std::shared_ptr<const TextLayout>& layout,
                                                const std::shared_ptr<const std::vector<CharSource>>& sources)
{
    // A page's /Rotate turns its view, not its text: text upright in page space stays the page's,
    // and text its producer set to read upright in the turned view is read in a frame turned the
    // same way, where it is upright too.
    PageImpl* page = m_page ? m_page->page : nullptr;
    const int turns = page ? page->GetRotation() : 0;
    std::vector<ParagraphSource> found;
    if (turns == 0 || !sources || sources->empty())
        return found;
    const TurnedFrame frame(turns);
    auto turnedLayout = std::make_shared<const TextLayout>(frame.Turn(*layout));
    auto turnedSources = std::make_shared<const std::vector<CharSource>>(frame.Turn(*sources));
    for (const auto& [firstLine, lastLine] : GroupLinesIntoParagraphs(*turnedLayout)) {
        const PointF& along = turnedLayout->lines[static_cast<size_t>(firstLine)].direction;
        if (std::fabs(along.x - 1) <= 0.001f)
            found.push_back(ParagraphSource{turnedLayout, turnedSources, firstLine, lastLine, turns});
    }
    return found;
}

void LogicalStructAnalyserImpl::MakeParagraphs()
{
    if (!m_pending)
        return;
    const std::shared_ptr<PageTextReading> reading = std::move(m_pending);
    TakeLayout(reading->Layout(), reading->Sources());
}

int LogicalStructAnalyserImpl::Analyse(IPD_Page* page)
{
    PageImpl* impl = PageImpl::From(page);
    fz_context* ctx = ThreadContext();
    m_document = impl ? impl->Document() : nullptr;
    m_page = impl ? impl->Link() : nullptr;
    m_read.reset();
    if (!impl || !ctx || !m_document)
        return TakeLayout(nullptr, nullptr);
    // Read once for several analysers (the hits of Replace all and the paragraphs it edits).
    std::shared_ptr<PageTextReading> reading = impl->TakeOfferedReading();
    if (!reading) {
        // Text cut short by the page's bound is no text.
        BoundedWork work(WorkKind::Page, {m_document->PageWork()});
        reading = ReadPageText(ctx, *m_document, *impl);
        if (work.Stopping())
            return work.Status(TakeLayout(nullptr, nullptr));
        if (!reading || !reading->Layout()) {
            std::shared_ptr<const TextLayout> layout =
                ExtractTextLayout(ctx, impl->FzPage(), impl->ContentList());
            return work.Status(TakeLayout(work.Stopping() ? nullptr : std::move(layout), nullptr));
        }
        impl->OfferReading(reading);
    }
    TakeLayout(nullptr, nullptr);
    m_read = reading->Layout();
    m_readVersion = impl->ContentVersion();
    m_readPdfPage = impl->PdfPage();
    // The paragraphs (and the sources of their characters) are made when first asked for.
    m_pending = std::move(reading);
    return PD_OK;
}

int LogicalStructAnalyserImpl::Analyse(IPD_TextPage* textPage)
{
    TextPageImpl* impl = TextPageImpl::From(textPage);
    m_document = nullptr;
    m_page = nullptr;
    m_read.reset();
    const int status = TakeLayout(impl ? impl->Layout() : nullptr, nullptr);
    return impl && impl->Load() == PD_OVER_BOUND ? PD_OVER_BOUND : status;
}

IPD_TextPage* LogicalStructAnalyserImpl::GetTextPage()
{
    PageImpl* page = m_page ? m_page->page : nullptr;
    if (!m_read || !page || page->ContentVersion() != m_readVersion || page->PdfPage() != m_readPdfPage)
        return nullptr;
    return new (std::nothrow) TextPageImpl(m_read);
}

int LogicalStructAnalyserImpl::CountParagraphs()
{
    MakeParagraphs();
    return static_cast<int>(m_paragraphs.size());
}

IPD_Paragraph* LogicalStructAnalyserImpl::GetParagraph(int index)
{
    MakeParagraphs();
    if (index < 0 || index >= CountParagraphs())
        return nullptr;
    return m_paragraphs[static_cast<size_t>(index)].get();
}

IPD_Paragraph* LogicalStructAnalyserImpl::ParagraphAt(const PointF* point)
{
    if (!point || !std::isfinite(point->x) || !std::isfinite(point->y))
        return nullptr;
    MakeParagraphs();
    for (const auto& paragraph : m_paragraphs) {
        if (paragraph->Contains(*point))
            return paragraph.get();
    }
    return nullptr;
}

IPD_Paragraph* LogicalStructAnalyserImpl::NewParagraph(const PointF* at, float minWidth, float fontSize)
{
    if (!m_document || !at || !std::isfinite(at->x) || !std::isfinite(at->y))
        return nullptr;
    MakeParagraphs();
    FontPtr font = m_document->Fonts().LoadStandardFont("Helvetica");
    if (!font)
        return nullptr;
    m_paragraphs.push_back(std::make_unique<ParagraphImpl>(
        m_nextId++, m_document, BuildNewParagraphState(*at, std::isfinite(minWidth) ? minWidth : 0, font, fontSize),
        m_page));
    return m_paragraphs.back().get();
}

int LogicalStructAnalyserImpl::DeleteParagraph(IPD_Paragraph* paragraph, IPD_ParaUndoItem* undo)
{
    MakeParagraphs();
    const auto it = std::find_if(m_paragraphs.begin(), m_paragraphs.end(),
                                 [paragraph](const auto& held) { return held.get() == paragraph; });
    if (!paragraph || it == m_paragraphs.end())
        return PD_ERROR;
    const int index = static_cast<int>(it - m_paragraphs.begin());
    const int id = (*it)->Id();
    if (!(*it)->TakeOffPage())
        return PD_ERROR;
    m_removed.push_back(std::move(*it));
    m_paragraphs.erase(it);
    if (undo)
        ParaUndoItemImpl::From(undo)->RecordRemoval(id, index);
    return PD_OK;
}

ParagraphImpl* LogicalStructAnalyserImpl::FindById(int id)
{
    MakeParagraphs();
    for (const auto& paragraph : m_paragraphs) {
        if (paragraph->Id() == id)
            return paragraph.get();
    }
    return nullptr;
}

bool LogicalStructAnalyserImpl::Reinsert(int id, int index)
{
    MakeParagraphs();
    const auto it =
        std::find_if(m_removed.begin(), m_removed.end(), [id](const auto& held) { return held->Id() == id; });
    if (it == m_removed.end())
        return false;
    if (!(*it)->PutOnPage())
        return false;
    index = std::clamp(index, 0, CountParagraphs());
    m_paragraphs.insert(m_paragraphs.begin() + index, std::move(*it));
    m_removed.erase(it);
    return true;
}

bool LogicalStructAnalyserImpl::Remove(int id)
{
    ParagraphImpl* paragraph = FindById(id);
    return paragraph && DeleteParagraph(paragraph, nullptr) == PD_OK;
}

}  // namespace orvend::engine

IPD_LogicalStructAnalyser* PDSDK_CreateLogicalStructAnalyser()
{
    return new (std::nothrow) orvend::engine::LogicalStructAnalyserImpl();
}
