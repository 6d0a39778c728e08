// Search and replace's edit of one hit, shared by the search pane and orvend-bench --replace so
// that what one measures is what the other does.
#include "engine/IPD_LogicalStructAnalyser.h"
#include "engine/IPD_ParaUndoItem.h"
#include "engine/IPD_Paragraph.h"
#include "engine/ParagraphImpl.h"

int PDSDK_ReplaceParagraphText(IPD_LogicalStructAnalyser*, IPD_Paragraph* paragraph, int from, int to,
                               const char* text, IPD_ParaUndoItem* undo, PD_ParaReplacement* result)
{
    PD_ParaReplacement applied;
    if (result)
        *result = applied;
    if (!paragraph || !text || !*text || !undo || from < 0 || to <= from)
        return 0;
    // The replacement looks like the hit's last character: the caret after it reads that one.
    const unsigned argb = paragraph->GetColorAt(to);
    const int style = (paragraph->IsBoldAt(to) ? 1 : 0) | (paragraph->IsItalicAt(to) ? 2 : 0);
    const int decoration = paragraph->IsUnderlineAt(to) ? 1 : 0;
    const int countBefore = paragraph->CountChars();
    orvend::engine::ParagraphImpl* impl = orvend::engine::ParagraphImpl::From(paragraph);
    if (!impl->ReplaceText(from, to, text, argb, style, decoration, undo))
        return 0;
    // Positions before the hit stay; those after it move by the difference in length.
    int start = from, end = to;
    paragraph->UpdateRange(&start, &end);
    applied.written = 1;
    applied.start = start;
    applied.insertedEnd = paragraph->GetEditPosition();
    applied.renumbered = countBefore - (end - start) + (applied.insertedEnd - start) != paragraph->CountChars() ? 1 : 0;
    if (result)
        *result = applied;
    return 1;
}

void PDSDK_BeginParagraphEdits(IPD_Paragraph* paragraph, IPD_ParaUndoItem* undo)
{
    if (paragraph)
        orvend::engine::ParagraphImpl::From(paragraph)->BeginEdits(undo);
}

int PDSDK_EndParagraphEdits(IPD_Paragraph* paragraph)
{
    return !paragraph || orvend::engine::ParagraphImpl::From(paragraph)->EndEdits() ? 1 : 0;
}
