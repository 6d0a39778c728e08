#include "navigation/TextReplacer.h"

#include <algorithm>

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "contracts/IUndoManager.h"
#include "editing/ParaUndo.h"
#include "editing/ParagraphCommit.h"
#include "engine/EngineRef.h"
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_ParaUndoItem.h"
#include "engine/IPD_Paragraph.h"
#include "engine/IPD_TextPage.h"

namespace {

// Where a hit's text begins in its first rectangle and ends in its last, along the way its line
// runs: the middle of the left and right edges of upright text, of the bottom and top edges of
// text that runs up the page (a turned page's text that reads upright as it is shown).
float Along(float low, float high, float direction, bool end)
{
    if (direction > 0.5f)
        return end ? high : low;
    if (direction < -0.5f)
        return end ? low : high;
    return high - (high - low) / 2;
}

PointF StartOf(const FloatRect& r, const PointF& along)
{
    return PointF{Along(r.left, r.right, along.x, false), Along(r.bottom, r.top, along.y, false)};
}

PointF EndOf(const FloatRect& r, const PointF& along)
{
    return PointF{Along(r.left, r.right, along.x, true), Along(r.bottom, r.top, along.y, true)};
}

FloatRect QuadBox(IPD_Paragraph* paragraph)
{
    float quad[8] = {};
    paragraph->GetQuad(quad);
    FloatRect box{quad[0], quad[1], quad[0], quad[1]};
    for (int i = 2; i < 8; i += 2) {
        box.left = std::min(box.left, quad[i]);
        box.right = std::max(box.right, quad[i]);
        box.bottom = std::min(box.bottom, quad[i + 1]);
        box.top = std::max(box.top, quad[i + 1]);
    }
    return box;
}

// Edges included, as the analyser's ParagraphAt takes them.
bool Holds(const FloatRect& box, const PointF& point)
{
    return point.x >= box.left && point.x <= box.right && point.y >= box.bottom && point.y <= box.top;
}

QString Normalised(QString text, int flags)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text = text.simplified();
    return (flags & PD_FIND_MATCH_CASE) ? text : text.toCaseFolded();
}

}  // namespace

QList<FoundHit> CTextReplacer::FindAll(IPD_TextPage* text, const QString& pattern, int flags)
{
    QList<FoundHit> hits;
    if (!text || pattern.isEmpty())
        return hits;
    if (!text->IsLoaded())
        text->Load();
    if (text->FindStart(pattern.toUtf8().constData(), flags, 0) != 1)
        return hits;
    while (text->FindNext() > 0) {
        FoundHit hit;
        hit.matchIndex = text->GetMatchIndex();
        PointF along;
        if (text->GetCharDirection(hit.matchIndex, &along) == 0)
            hit.direction = along;
        const int count = text->CountMatchRects();
        for (int i = 0; i < count; ++i) {
            FloatRect r;
            if (text->GetMatchRect(i, &r) == 0)
                hit.rects.append(r);
        }
        if (!hit.rects.isEmpty())
            hits.append(hit);
    }
    return hits;
}

bool CTextReplacer::TextMatches(const QString& found, const QString& pattern, int flags)
{
    const QString wanted = Normalised(pattern, flags);
    return !wanted.isEmpty() && Normalised(found, flags) == wanted;
}

bool CTextReplacer::SpanIn(IPD_Paragraph* paragraph, const PointF& start, const PointF& end, Span* span) const
{
    const int from = paragraph->PositionAtPoint(&start);
    const int to = paragraph->PositionAtPoint(&end);
    if (from < 0 || to <= from)
        return false;
    const char* text = paragraph->GetText(from, to - 1);
    if (!text || !TextMatches(QString::fromUtf8(text), m_request.pattern, m_request.flags))
        return false;
    span->start = from;
    span->end = to;
    return true;
}

CTextReplacer::Placement CTextReplacer::Place(IPD_LogicalStructAnalyser* analyser, const FloatRect& first,
                                              const FloatRect& last, const PointF& direction) const
{
    Placement placement;
    if (!analyser || first.Width() <= 0 || last.Width() <= 0)
        return placement;
    const PointF start = StartOf(first, direction);
    const PointF end = EndOf(last, direction);
    IPD_Paragraph* found = analyser->ParagraphAt(&start);
    if (!found)
        return placement;
    // The paragraph found first stands for the hit unless another one that holds the point
    // reads as the search text there (boxes overlap: a line of leader characters under a row).
    std::vector<IPD_Paragraph*> candidates{found};
    for (int i = 0; i < analyser->CountParagraphs(); ++i) {
        IPD_Paragraph* other = analyser->GetParagraph(i);
        if (other && other != found && Holds(QuadBox(other), start))
            candidates.push_back(other);
    }
    for (IPD_Paragraph* paragraph : candidates) {
        Span span;
        if (!SpanIn(paragraph, start, end, &span))
            continue;
        placement.paragraph = paragraph;
        placement.refusal = paragraph->GetEditRefusal();
        placement.placed = placement.refusal == PD_PARA_EDITABLE;
        placement.span = span;
        return placement;
    }
    placement.paragraph = found;
    placement.refusal = found->GetEditRefusal();
    return placement;
}

CTextReplacer::Applied CTextReplacer::Apply(IPD_LogicalStructAnalyser* analyser, IPD_Paragraph* paragraph, Span span,
                                            IPD_ParaUndoItem* undo) const
{
    Applied applied;
    const QByteArray text = m_request.replacement.toUtf8();
    PD_ParaReplacement done;
    PDSDK_ReplaceParagraphText(analyser, paragraph, span.start, span.end, text.constData(), undo, &done);
    applied.written = done.written != 0;
    applied.reverted = done.reverted != 0;
    applied.start = done.start;
    applied.insertedEnd = done.insertedEnd;
    applied.renumbered = done.renumbered != 0;
    return applied;
}

CTextReplacer::HitResult CTextReplacer::ReplaceHit(IPD_LogicalStructAnalyser* analyser, const FloatRect& first,
                                                   const FloatRect& last, const PointF& direction,
                                                   IPD_ParaUndoItem* undo)
{
    HitResult result;
    const Placement placement = Place(analyser, first, last, direction);
    if (placement.paragraph && placement.refusal != PD_PARA_EDITABLE) {
        result.outcome = Outcome::Refused;
        result.refusal = placement.refusal;
        return result;
    }
    if (!placement.placed)
        return result;
    result.before = QuadBox(placement.paragraph);
    const Applied applied = Apply(analyser, placement.paragraph, placement.span, undo);
    if (!applied.written) {
        result.outcome = Outcome::NotWritten;
        return result;
    }
    result.outcome = Outcome::Replaced;
    result.after = QuadBox(placement.paragraph);
    PointF upperLeft, lowerRight;
    if (placement.paragraph->GetCharPosition(applied.insertedEnd - 1, &upperLeft, &lowerRight) == 0)
        result.lastInserted = PointF{(upperLeft.x + lowerRight.x) / 2, (upperLeft.y + lowerRight.y) / 2};
    return result;
}

CTextReplacer::PageResult CTextReplacer::ReplaceAllOnPage(IDocument* document, IPage* page, int pageIndex)
{
    PageResult result;
    IPD_Page* engine = page ? page->GetEnginePage() : nullptr;
    IUndoManager* undo = document ? document->GetUndoManager() : nullptr;
    if (!engine || !undo)
        return result;
    // The page's content as it stands is read once, for its text and its paragraphs: the hits
    // are found in the text this reading holds, and the page's own analyser, when it makes its
    // paragraphs now, takes the same reading (one the page had already keeps its own).
    EngineRef<IPD_LogicalStructAnalyser> reading(PDSDK_CreateLogicalStructAnalyser());
    EngineRef<IPD_TextPage> text(reading && reading->Analyse(engine) == 0 ? reading->GetTextPage() : nullptr);
    if (!text)
        text.reset(engine->GetTextPage());
    const QList<FoundHit> found = FindAll(text.get(), m_request.pattern, m_request.flags);
    result.hits = int(found.size());
    if (found.isEmpty())
        return result;
    Outcomes outcomes(found.size());
    IPD_LogicalStructAnalyser* analyser = page->GetStructAnalyser();
    // Every hit is placed before anything is written: an edit moves only its own paragraph.
    std::vector<ParagraphHits> groups;
    for (int i = 0; analyser && i < found.size(); ++i) {
        const Placement placement = Place(analyser, found[i].rects.first(), found[i].rects.last(), found[i].direction);
        if (placement.paragraph && placement.refusal != PD_PARA_EDITABLE) {
            ++result.refused;
            result.refusals.insert(placement.refusal);
            outcomes[size_t(i)] = Fate{false, LeftHit::Reason::Refused, placement.refusal};
            continue;
        }
        if (!placement.placed)
            continue;
        auto group = std::find_if(groups.rbegin(), groups.rend(),
                                  [&](const ParagraphHits& g) { return g.paragraph == placement.paragraph; });
        if (group == groups.rend()) {
            groups.push_back({placement.paragraph, {}});
            group = groups.rbegin();
        }
        group->spans.push_back(Span{placement.span.start, placement.span.end, i});
    }
    // One record for the page: undo puts its paragraphs back and the page takes them up once.
    auto* record = new CParaEditUndo(document, page);
    for (ParagraphHits& group : groups) {
        IPD_ParaUndoItem* item = record->AddEngineItem(kParaChangeReplace);
        if (item)
            result.replaced += ReplaceInParagraph(page, std::move(group), item, outcomes);
    }
    // A paragraph put back after a failed edit holds nothing to undo.
    if (result.replaced > 0 && record->HasChange())
        undo->Add(record);
    else
        record->Release();
    result.left = LeftHits(text.get(), pageIndex, found, outcomes);
    if (result.replaced > 0)
        AfterPageEdit(page);
    return result;
}

QList<LeftHit> CTextReplacer::LeftHits(IPD_TextPage* text, int pageIndex, const QList<FoundHit>& found,
                                       const Outcomes& outcomes)
{
    // The hit with a few characters either side, as the page read before the edits.
    constexpr int kAround = 24;
    QList<LeftHit> left;
    for (int i = 0; i < found.size(); ++i) {
        const Fate& fate = outcomes[size_t(i)];
        if (fate.replaced)
            continue;
        LeftHit hit;
        hit.page = pageIndex;
        hit.first = found[i].rects.first();
        hit.last = found[i].rects.last();
        hit.reason = fate.left.value_or(LeftHit::Reason::NotPlaced);
        hit.refusal = fate.refusal;
        const int from = std::max(found[i].matchIndex - kAround, 0);
        const char* around = text ? text->GetText(from, found[i].matchIndex - from + 2 * kAround) : nullptr;
        hit.context = QString::fromUtf8(around ? around : "").simplified();
        left.append(hit);
    }
    return left;
}

void CTextReplacer::AfterPageEdit(IPage* page)
{
    page->SetFlags(page->GetFlags() | kPageTextChanged);
    ParagraphCommit::CommitPage(page);
    page->ReloadTextPage();
}

int CTextReplacer::ReplaceInParagraph(IPage* page, ParagraphHits hits, IPD_ParaUndoItem* undo,
                                      Outcomes& outcomes) const
{
    IPD_LogicalStructAnalyser* analyser = page->GetStructAnalyser();
    std::vector<Span>& spans = hits.spans;
    // From the last to the first, so that the positions of the hits before stay as they are.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start > b.start; });
    const std::vector<Span> all = spans;
    int replaced = 0;
    while (!spans.empty()) {
        // The run is laid out and written into the page once; when the page cannot take it as a
        // whole, its replacements are made one by one, each checked on its own.
        PDSDK_BeginParagraphEdits(hits.paragraph, undo);
        Run run = ReplaceRun(analyser, hits.paragraph, spans, undo, outcomes);
        if (!PDSDK_EndParagraphEdits(hits.paragraph)) {
            // Nothing of the run stands: each hit is told anew by the run one by one.
            for (const Span& span : spans)
                outcomes[size_t(span.hit)] = Fate{};
            run = ReplaceRun(analyser, hits.paragraph, spans, undo, outcomes);
        }
        if (run.reverted) {
            // The paragraph is back as it was: none of its hits stands replaced.
            for (const Span& span : all)
                outcomes[size_t(span.hit)] = Fate{false, LeftHit::Reason::NotWritten, 0};
            return 0;
        }
        replaced += run.replaced;
        if (run.next >= spans.size())
            break;
        const std::vector<Span> remaining(spans.begin() + std::ptrdiff_t(run.next), spans.end());
        spans = PlaceAgain(page, hits.paragraph, run.boundary, remaining);
    }
    return replaced;
}

CTextReplacer::Run CTextReplacer::ReplaceRun(IPD_LogicalStructAnalyser* analyser, IPD_Paragraph* paragraph,
                                             const std::vector<Span>& spans, IPD_ParaUndoItem* undo,
                                             Outcomes& outcomes) const
{
    Run run;
    run.next = spans.size();
    for (size_t i = 0; i < spans.size(); ++i) {
        const Applied applied = Apply(analyser, paragraph, spans[i], undo);
        if (applied.reverted) {
            run.reverted = true;
            return run;
        }
        Fate& fate = outcomes[size_t(spans[i].hit)];
        if (!applied.written) {
            fate = Fate{false,
                        paragraph->LastEditRanIntoText() ? LeftHit::Reason::CoversTextBelow
                                                         : LeftHit::Reason::NotWritten,
                        0};
            continue;
        }
        fate = Fate{true, std::nullopt, 0};
        ++run.replaced;
        // The hits before are numbered otherwise now: they are found again on the page as written.
        if (applied.renumbered && i + 1 < spans.size()) {
            run.next = i + 1;
            run.boundary = applied.start;
            return run;
        }
    }
    return run;
}

std::vector<CTextReplacer::Span> CTextReplacer::PlaceAgain(IPage* page, IPD_Paragraph* paragraph, int boundary,
                                                           const std::vector<Span>& remaining) const
{
    // The paragraph is on the page in its new layout now: a text page of the page as written
    // shows its hits where the paragraph has them.
    std::vector<Span> spans;
    IPD_Page* engine = page->GetEnginePage();
    EngineRef<IPD_TextPage> text(engine ? engine->GetTextPage() : nullptr);
    IPD_LogicalStructAnalyser* analyser = page->GetStructAnalyser();
    for (const FoundHit& hit : FindAll(text.get(), m_request.pattern, m_request.flags)) {
        const Placement placement = Place(analyser, hit.rects.first(), hit.rects.last(), hit.direction);
        if (placement.placed && placement.paragraph == paragraph && placement.span.end <= boundary)
            spans.push_back(placement.span);
    }
    // Found otherwise than before: nothing more of this paragraph is replaced on a guess.
    if (spans.size() != remaining.size())
        return {};
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start > b.start; });
    // The same hits in the same order, at their new positions.
    for (size_t i = 0; i < spans.size(); ++i)
        spans[i].hit = remaining[i].hit;
    return spans;
}
