#pragma once
// Paragraphs and lines of a page's text.
#include "engine/EngineTypes.h"

class IPD_Page;
class IPD_Paragraph;
class IPD_ParaUndoItem;
class IPD_TextPage;

// Made by PDSDK_CreateLogicalStructAnalyser and released with Release. Paragraphs are groups of
// the page's text lines in reading order (MuPDF's text blocks, split where a block runs across a
// change of size, a column or table cell, or a wide gap), with the same characters as the page's
// text page. Paragraphs of a page analysed with Analyse(IPD_Page*) can be edited; those of a
// text page are read-only.
// Editing writes into the page given to Analyse (IPD_Paragraph.h): keep the page until the
// analyser is released (an analyser whose page was released refuses edits).
class IPD_LogicalStructAnalyser {
public:
    virtual void Release() = 0;

    // Analyses the text of a page, or of a text page (loaded first when needed). Paragraphs
    // handed out earlier are gone afterwards. Returns 0, or PD_ERROR when the text cannot be
    // read, PD_OVER_BOUND when reading it went over its bound (no paragraphs then).
    virtual int Analyse(IPD_Page* page) = 0;
    virtual int Analyse(IPD_TextPage* textPage) = 0;
    // A text page, loaded, of the characters the last Analyse(IPD_Page*) read, while the page's
    // content is as it read it (no paragraph written since); null otherwise. The same text as
    // the page's own text page, without reading the page again. Released by the caller.
    virtual IPD_TextPage* GetTextPage() = 0;

    virtual int CountParagraphs() = 0;
    // Null for an index out of range.
    virtual IPD_Paragraph* GetParagraph(int index) = 0;
    // The first paragraph whose quad holds the point (edges included); null for none.
    virtual IPD_Paragraph* ParagraphAt(const PointF* point) = 0;

    // A new, empty paragraph whose first line's top-left corner is at the point, in the size
    // (points) and the stand-in of Helvetica; its lines break only where a line break is typed,
    // its frame being at least minWidth wide. Added after the page's paragraphs; null when the
    // analyser has no page to edit.
    virtual IPD_Paragraph* NewParagraph(const PointF* at, float minWidth, float fontSize) = 0;
    // Takes a paragraph out of the list and its text off the page (in one write of the page).
    // With an undo item, undoing puts the same paragraph back at its index and its text back on
    // the page. Returns 0, or PD_ERROR when the paragraph is not in this analyser's list or its
    // text cannot be taken off the page (nothing changes then).
    virtual int DeleteParagraph(IPD_Paragraph* paragraph, IPD_ParaUndoItem* undo) = 0;

protected:
    virtual ~IPD_LogicalStructAnalyser() = default;
};

IPD_LogicalStructAnalyser* PDSDK_CreateLogicalStructAnalyser();
