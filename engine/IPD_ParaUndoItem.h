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
