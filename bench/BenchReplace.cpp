#include "BenchReplace.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/EngineRef.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_TextPage.h"
#include "engine/PDSDK.h"

namespace {

constexpr int kReplaceChange = 19;  // the change type the search pane gives its undo items

struct Counts {
    int hits = 0, replaced = 0, refused = 0, notPlaced = 0;
};

struct Hit {
    FloatRect first, last;
    PointF along{1, 0};  // the way the hit's line runs on the page
};

std::vector<Hit> FindHits(IPD_TextPage* text, const std::string& oldText)
{
    std::vector<Hit> hits;
    if (!text || text->Load() != 0 ||
        text->FindStart(oldText.c_str(), PD_FIND_MATCH_CASE | PD_FIND_WHOLE_WORDS, 0) != 1)
        return hits;
    while (text->FindNext() > 0) {
        const int count = text->CountMatchRects();
        FloatRect first, last;
        PointF along{1, 0};
        text->GetCharDirection(text->GetMatchIndex(), &along);
        if (count > 0 && text->GetMatchRect(0, &first) == 0 && text->GetMatchRect(count - 1, &last) == 0)
            hits.push_back(Hit{first, last, along});
    }
    return hits;
}

// An end of a hit's rectangle along its line (the middle across it), as the search pane takes it.
float Along(float low, float high, float direction, bool end)
{
    if (direction > 0.5f)
        return end ? high : low;
    if (direction < -0.5f)
        return end ? low : high;
    return high - (high - low) / 2;
}

// The text between two positions as the search pane compares it: line ends read as spaces.
std::string Flattened(const char* text)
{
    std::string flat;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\r')
            continue;
        flat += *p == '\n' ? ' ' : *p;
    }
    return flat;
}

Counts ReplaceSpans(IPD_LogicalStructAnalyser* analyser, IPD_Paragraph* paragraph,
                    const std::vector<std::pair<int, int>>& spans, const std::string& newText, IPD_ParaUndoItem* undo)
{
    Counts counts;
    for (const auto& [from, to] : spans) {
        PD_ParaReplacement result;
        if (PDSDK_ReplaceParagraphText(analyser, paragraph, from, to, newText.c_str(), undo, &result)) {
            ++counts.replaced;
        } else {
            ++counts.notPlaced;
            if (result.reverted)
                break;
        }
    }
    return counts;
}

void ReplaceOnPage(IPD_Page* page, const std::string& oldText, const std::string& newText, Counts& counts)
{
    // As the search pane does: the page read once, for its hits and its paragraphs.
    EngineRef<IPD_LogicalStructAnalyser> analyser(PDSDK_CreateLogicalStructAnalyser());
    const bool analysed = analyser && analyser->Analyse(page) == 0;
    EngineRef<IPD_TextPage> text(analysed ? analyser->GetTextPage() : nullptr);
    if (!text)
        text.reset(page->GetTextPage());
    const std::vector<Hit> hits = FindHits(text.get(), oldText);
    counts.hits += static_cast<int>(hits.size());
    if (hits.empty())
        return;
    if (!analysed) {
        counts.notPlaced += static_cast<int>(hits.size());
        return;
    }
    // Every hit is placed before anything is written.
    std::vector<std::pair<IPD_Paragraph*, std::vector<std::pair<int, int>>>> groups;
    for (const Hit& hit : hits) {
        // Where the hit begins and ends along its line, as the search pane places it.
        const PointF start{Along(hit.first.left, hit.first.right, hit.along.x, false),
                           Along(hit.first.bottom, hit.first.top, hit.along.y, false)};
        const PointF end{Along(hit.last.left, hit.last.right, hit.along.x, true),
                         Along(hit.last.bottom, hit.last.top, hit.along.y, true)};
        IPD_Paragraph* paragraph = analyser->ParagraphAt(&start);
        if (paragraph && paragraph->GetEditRefusal() != PD_PARA_EDITABLE) {
            ++counts.refused;
            continue;
        }
        const int from = paragraph ? paragraph->PositionAtPoint(&start) : -1;
        const int to = paragraph ? paragraph->PositionAtPoint(&end) : -1;
        if (from < 0 || to <= from || Flattened(paragraph->GetText(from, to - 1)) != oldText) {
            ++counts.notPlaced;
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == paragraph; });
        if (group == groups.end()) {
            groups.push_back({paragraph, {}});
            group = groups.end() - 1;
        }
        group->second.emplace_back(from, to);
    }
    for (auto& [paragraph, spans] : groups) {
        std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        EngineRef<IPD_ParaUndoItem> undo(PDSDK_CreateParaUndoItem(kReplaceChange));
        // Written once per paragraph, as the search pane does; one by one when that write fails.
        PDSDK_BeginParagraphEdits(paragraph, undo.get());
        Counts run = ReplaceSpans(analyser.get(), paragraph, spans, newText, undo.get());
        if (!PDSDK_EndParagraphEdits(paragraph))
            run = ReplaceSpans(analyser.get(), paragraph, spans, newText, undo.get());
        counts.replaced += run.replaced;
        counts.notPlaced += run.notPlaced;
        paragraph->Commit();
    }
    page->UpdateContent();
}

}  // namespace

int ReplaceInFile(const std::string& path, const std::string& oldText, const std::string& newText,
                  const std::string& out)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return 1;
    const int status = document->Load(path.c_str(), 0);
    const int pages = status == 0 ? document->CountPages() : 0;
    Counts counts;
    for (int i = 0; i < pages; ++i) {
        EngineRef<IPD_Page> page(document->GetPage(i));
        if (page)
            ReplaceOnPage(page.get(), oldText, newText, counts);
    }
    int saveStatus = -1;
    if (status == 0) {
        EngineRef<IPD_Creator> creator(PDSDK_NewCreator());
        saveStatus = creator && creator->Attach(document.get(), PD_CREATE_COMPRESS) == 0
            ? creator->Save(out.c_str(), nullptr, nullptr)
            : PD_SAVE_NO_DOCUMENT;
    }
    std::printf("%s %d %d %d %d %d %d %d\n", path.c_str(), status, pages, counts.hits, counts.replaced, counts.refused,
                counts.notPlaced, saveStatus);
    return status == 0 && saveStatus == 0 ? 0 : 1;
}
