#include "engine/LogicalStructAnalyserImpl.h"

#include <cmath>
#include <new>

#include "engine/BoundedWork.h"
#include "engine/DocumentImpl.h"
#include "engine/EngineContext.h"
#include "engine/PageImpl.h"
#include "engine/TextPageImpl.h"

namespace orvend::engine {

void LogicalStructAnalyserImpl::Release()
{
    delete this;
}

int LogicalStructAnalyserImpl::TakeLayout(std::shared_ptr<const TextLayout> layout)
{
    m_paragraphs.clear();
    if (!layout)
        return PD_ERROR;
    const int blockCount = static_cast<int>(layout->blocks.size());
    for (int block = 0; block < blockCount; ++block)
        m_paragraphs.push_back(std::make_unique<ParagraphImpl>(layout, block));
    return PD_OK;
}

int LogicalStructAnalyserImpl::Analyse(IPD_Page* page)
{
    PageImpl* impl = PageImpl::From(page);
    if (!impl)
        return TakeLayout(nullptr);
    BoundedWork work(WorkKind::Page, {impl->Document() ? impl->Document()->PageWork() : nullptr});
    std::shared_ptr<const TextLayout> layout =
        ExtractTextLayout(ThreadContext(), impl->FzPage(), impl->ContentList(), work.Cookie());
    return work.Status(TakeLayout(work.Stopping() ? nullptr : std::move(layout)));
}

int LogicalStructAnalyserImpl::Analyse(IPD_TextPage* textPage)
{
    TextPageImpl* impl = TextPageImpl::From(textPage);
    const int status = TakeLayout(impl ? impl->Layout() : nullptr);
    return impl && impl->Load() == PD_OVER_BOUND ? PD_OVER_BOUND : status;
}

int LogicalStructAnalyserImpl::CountParagraphs()
{
    return static_cast<int>(m_paragraphs.size());
}

IPD_Paragraph* LogicalStructAnalyserImpl::GetParagraph(int index)
{
    if (index < 0 || index >= CountParagraphs())
        return nullptr;
    return m_paragraphs[index].get();
}

IPD_Paragraph* LogicalStructAnalyserImpl::ParagraphAt(const PointF* point)
{
    if (!point || !std::isfinite(point->x) || !std::isfinite(point->y))
        return nullptr;
    for (const auto& paragraph : m_paragraphs) {
        if (paragraph->Contains(*point))
            return paragraph.get();
    }
    return nullptr;
}

}  // namespace orvend::engine

IPD_LogicalStructAnalyser* PDSDK_CreateLogicalStructAnalyser()
{
    return new (std::nothrow) orvend::engine::LogicalStructAnalyserImpl();
}
