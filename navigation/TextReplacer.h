#pragma once
// CTextReplacer: puts a replacement text in place of search hits of a page, through the page's
// paragraphs (its structure analyser), so the page's content is written anew by the engine.
//
// A hit is placed in a paragraph by its rectangles: the start is the middle of its first
// rectangle's left edge, the end the middle of its last rectangle's right edge. Before anything
// is written the paragraph's characters between the two positions must read as the search text
// (ignoring case unless asked, white space as one space), so a hit that the geometry puts
// elsewhere, or a page that changed since it was searched, never has other text replaced.
// A paragraph the engine refuses to edit (turned text, a Type 3 font, text of a transparency
// group ...) is never written: its hits are counted as refused. When the paragraph the geometry
// finds first does not read as the search text there (paragraphs whose boxes overlap, such as a
// table row over a line of leader characters), the other paragraphs holding the point are tried.
// Replace all tells of every hit it leaves where it is and why (LeftHit).
//
// The replacement takes the look of the hit's last character (font, size, colour, bold, italic,
// underline); it is inserted after the hit and the hit is then deleted, both through the same
// engine undo item, so that one undo puts the paragraph back. The engine writes a paragraph's
// replacements into the page together, once; a page whose text changed is then committed as the paragraph editor commits
// it (ParagraphCommit), so that the view, a save and the undo records all see the new content.
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

#include "engine/EngineTypes.h"

class IDocument;
class IPage;
class IPD_LogicalStructAnalyser;
class IPD_Paragraph;
class IPD_ParaUndoItem;
class IPD_TextPage;

// The change type the program gives the engine's undo item of a replacement.
inline constexpr int kParaChangeReplace = 19;

struct ReplaceRequest {
    QString pattern;
    int flags = 0;  // PD_FindFlags
    QString replacement;
};

// One hit as the search found it: its first character and its line rectangles.
struct FoundHit {
    int matchIndex = -1;
    QList<FloatRect> rects;
    PointF direction{1, 0};  // the way its line runs on the page
};

// A hit Replace all left as it was, and why.
struct LeftHit {
    enum class Reason {
        Refused,  // in a paragraph the engine refuses to edit (refusal says why)
        NotPlaced,  // no paragraph reads as the search text there
        CoversTextBelow,  // the replacement would make the paragraph run into the text below it
        NotWritten,  // the page could not take the edit
    };
    int page = -1;
    FloatRect first, last;  // its first and last line rectangles, page space, as found
    Reason reason = Reason::NotPlaced;
    int refusal = 0;  // PD_ParaRefusal when refused
    QString context;  // the hit with a few words around it, as the page reads
};

class CTextReplacer {
public:
    enum class Outcome {
        Replaced,
        NotPlaced,  // no paragraph holds it as found (or its text is not the search text)
        Refused,  // the paragraph cannot be edited (refusal says why)
        NotWritten,  // the page could not take the edit; nothing changed
    };

    struct HitResult {
        Outcome outcome = Outcome::NotPlaced;
        int refusal = 0;  // PD_ParaRefusal when refused
        FloatRect before, after;  // the paragraph's box before and after the edit (page space)
        PointF lastInserted;  // the middle of the last character put in
    };

    struct PageResult {
        int hits = 0;
        int replaced = 0;
        int refused = 0;
        QSet<int> refusals;  // PD_ParaRefusal values met
        QList<LeftHit> left;  // every hit not replaced, in page order
    };

    explicit CTextReplacer(const ReplaceRequest& request) : m_request(request) {}

    // Replaces the hit given by its first and last rectangle, its line running in direction, on
    // the page of the analyser.
    HitResult ReplaceHit(IPD_LogicalStructAnalyser* analyser, const FloatRect& first, const FloatRect& last,
                         const PointF& direction, IPD_ParaUndoItem* undo);
    // Replaces every hit of the page (number pageIndex). The page's changed paragraphs are one
    // record (CParaEditUndo) added to the document's undo manager; the caller groups the pages
    // into one step.
    PageResult ReplaceAllOnPage(IDocument* document, IPage* page, int pageIndex);
    // After text of the page was replaced: the page is marked edited, committed and its text read
    // again.
    static void AfterPageEdit(IPage* page);

    // Every hit of a loaded text page, in page order.
    static QList<FoundHit> FindAll(IPD_TextPage* text, const QString& pattern, int flags);
    // Whether a paragraph's text is what the search text finds.
    static bool TextMatches(const QString& found, const QString& pattern, int flags);

private:
    struct Span {
        int start = 0, end = 0;
        int hit = -1;  // its index among the page's hits
    };
    // What became of one hit of a page: replaced, left for a reason, or neither yet (a hit still
    // pending at the end was not found again after its paragraph changed).
    struct Fate {
        bool replaced = false;
        std::optional<LeftHit::Reason> left;
        int refusal = 0;
    };
    using Outcomes = std::vector<Fate>;
    struct Placement {
        bool placed = false;
        int refusal = 0;  // PD_ParaRefusal of the paragraph found; 0 when editable
        IPD_Paragraph* paragraph = nullptr;
        Span span;
    };
    struct Applied {
        bool written = false;
        // The edit failed half-way and the paragraph was put back as it was before the undo
        // item's first edit: earlier replacements through the same item are gone too.
        bool reverted = false;
        int start = 0, insertedEnd = 0;  // the replacement's place after the edit
        bool renumbered = false;  // the edit laid the paragraph out anew and removed line ends
    };
    struct ParagraphHits {
        IPD_Paragraph* paragraph = nullptr;
        std::vector<Span> spans;
    };

    Placement Place(IPD_LogicalStructAnalyser* analyser, const FloatRect& first, const FloatRect& last,
                    const PointF& direction) const;
    // The span of the search text in the paragraph between the two points; false when the
    // paragraph does not read as the search text there.
    bool SpanIn(IPD_Paragraph* paragraph, const PointF& start, const PointF& end, Span* span) const;
    Applied Apply(IPD_LogicalStructAnalyser* analyser, IPD_Paragraph* paragraph, Span span,
                  IPD_ParaUndoItem* undo) const;
    // What a run of replacements in one paragraph did: how many, and the span it stopped before
    // (all of them done: the count of spans) after an edit that renumbered the paragraph, whose
    // start is boundary.
    struct Run {
        int replaced = 0;
        size_t next = 0;
        int boundary = 0;
        bool reverted = false;
    };
    // Replaces the spans of one paragraph from the last to the first; returns how many, and notes
    // what became of each span's hit in outcomes.
    int ReplaceInParagraph(IPage* page, ParagraphHits hits, IPD_ParaUndoItem* undo, Outcomes& outcomes) const;
    Run ReplaceRun(IPD_LogicalStructAnalyser* analyser, IPD_Paragraph* paragraph, const std::vector<Span>& spans,
                   IPD_ParaUndoItem* undo, Outcomes& outcomes) const;
    // After the first edit renumbered the paragraph: its hits before boundary found again, the
    // spans still to do (remaining, from the last to the first) giving them their hits.
    std::vector<Span> PlaceAgain(IPage* page, IPD_Paragraph* paragraph, int boundary,
                                 const std::vector<Span>& remaining) const;
    // The hits of the page not replaced, with their reasons.
    static QList<LeftHit> LeftHits(IPD_TextPage* text, int pageIndex, const QList<FoundHit>& found,
                                   const Outcomes& outcomes);

    ReplaceRequest m_request;
};
