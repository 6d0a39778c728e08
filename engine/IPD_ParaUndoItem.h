#pragma once
// One undoable edit of a paragraph, filled by the paragraph call it is handed to.
class IPD_LogicalStructAnalyser;

// Change types of PDSDK_CreateParaUndoItem, as the editing tool names its steps.
enum PD_ParaChange : int {
    PD_PARA_CHANGE_DELETE_PARAGRAPH = 0,
    PD_PARA_CHANGE_INSERT = 1,
    PD_PARA_CHANGE_DELETE = 2,
    PD_PARA_CHANGE_FONT = 3,
    PD_PARA_CHANGE_SIZE = 4,
    PD_PARA_CHANGE_COLOR = 5,
    PD_PARA_CHANGE_BOLD = 6,
    PD_PARA_CHANGE_ITALIC = 7,
    PD_PARA_CHANGE_UNDERLINE = 8,
    PD_PARA_CHANGE_SUPERSCRIPT = 10,
    PD_PARA_CHANGE_SUBSCRIPT = 11,
    PD_PARA_CHANGE_NORMAL_SCRIPT = 12,
    PD_PARA_CHANGE_ALIGNMENT = 16,
    PD_PARA_CHANGE_LINE_BREAK = 17,
    PD_PARA_CHANGE_MOVE = 18,
};

// Handed to paragraph edits (IPD_Paragraph::InsertText ... Translate, and
// IPD_LogicalStructAnalyser::DeleteParagraph). The item keeps the paragraph as it was before the
// first call it was handed to and as it is after the last, so that Undo and Redo put it back
// exactly, text, styles, alignment and place. Released by its owner; an item no call changed
// (HasChange 0) is simply released.
class IPD_ParaUndoItem {
public:
    virtual void Release() = 0;
    // Puts the paragraph back as it was before (Undo) or after (Redo), in the analyser that
    // holds it. Returns 0, or PD_ERROR when the item recorded nothing or the analyser no longer
    // holds the paragraph.
    virtual int Undo(IPD_LogicalStructAnalyser* analyser) = 0;
    virtual int Redo(IPD_LogicalStructAnalyser* analyser) = 0;
    virtual int GetChangeType() = 0;
    // Non-zero when a call it was handed to changed the paragraph.
    virtual int HasChange() = 0;

protected:
    virtual ~IPD_ParaUndoItem() = default;
};

// A new, empty undo item of the given change type; null when the engine is not loaded.
IPD_ParaUndoItem* PDSDK_CreateParaUndoItem(int changeType);

// What PDSDK_ReplaceParagraphText did.
struct PD_ParaReplacement {
    int written = 0;  // 1: the replacement stands in the paragraph
    int reverted = 0;  // kept for callers: a replacement is one edit and never stops half-way
    int start = 0, insertedEnd = 0;  // the replacement's positions after the edit
    int renumbered = 0;  // 1: positions other than the replaced ones moved
};

class IPD_Paragraph;

// Puts text (UTF-8) in place of positions from..to-1 of a paragraph the way search and replace
// does: the text takes the look of the last replaced character, in one edit recorded in the undo
// item (required). Lines the edit does not reach keep their glyphs and places. Answers written (1)
// or not (0: nothing changed); result may be null.
int PDSDK_ReplaceParagraphText(IPD_LogicalStructAnalyser* analyser, IPD_Paragraph* paragraph, int from, int to,
                               const char* text, IPD_ParaUndoItem* undo, PD_ParaReplacement* result);

// Replacements in one paragraph made between these two are laid out and written into the page
// once, at the end. End answers 1 when the result fits (its reflow covers no other text of the
// page) and the page took it, 0 otherwise: the paragraph and the undo item (the one handed to
// Begin) are then as they were at Begin, and the caller makes the replacements one by one, each
// checked on its own. What the page shows in between is the paragraph as it was at Begin.
void PDSDK_BeginParagraphEdits(IPD_Paragraph* paragraph, IPD_ParaUndoItem* undo);
int PDSDK_EndParagraphEdits(IPD_Paragraph* paragraph);
