#pragma once
// Paragraphs and lines of a page's text.
#include "engine/EngineTypes.h"

class IPD_Page;
class IPD_Paragraph;
class IPD_TextPage;

// Made by PDSDK_CreateLogicalStructAnalyser and released with Release. Paragraphs are the text
// blocks of the page in reading order, with the same characters as the page's text page.
class IPD_LogicalStructAnalyser {
public:
    virtual void Release() = 0;

    // Analyses the text of a page, or of a text page (loaded first when needed). Paragraphs
    // handed out earlier are gone afterwards. Returns 0, or PD_ERROR when the text cannot be
    // read, PD_OVER_BOUND when reading it went over its bound (no paragraphs then).
    virtual int Analyse(IPD_Page* page) = 0;
    virtual int Analyse(IPD_TextPage* textPage) = 0;

    virtual int CountParagraphs() = 0;
    // Null for an index out of range.
    virtual IPD_Paragraph* GetParagraph(int index) = 0;
    // The first paragraph whose quad holds the point (edges included); null for none.
    virtual IPD_Paragraph* ParagraphAt(const PointF* point) = 0;

protected:
    virtual ~IPD_LogicalStructAnalyser() = default;
};

IPD_LogicalStructAnalyser* PDSDK_CreateLogicalStructAnalyser();
