#pragma once
// The text-markup tools ("Highlight", "Underline", "Squiggly", "StrikeOut", "Caret"): the user
// drags over text, which the "SelectText" tool selects, and at the release the selection becomes
// one markup whose quadrilaterals cover the selected text line by line (a caret gets the
// selection's rectangle). A press over an existing annotation goes to its handler first, so
// existing annotations stay selectable.
#include <vector>

#include "annotations/tools/AnnotToolBase.h"

class IPD_TextPage;

class CTextMarkupTool : public CAnnotToolBase {
public:
    CTextMarkupTool(const CAnnotServices& services, const char* name, int kind);

    int Activate(int flag) override;
    void Deactivate(ITool* next) override;
    int OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point) override;
    int IsCapturing() override { return 0; }
    IObjectHandler* GetObjectHandler() override;
    // The selected-text pane's markup commands, handed on by "SelectText" (which checks the
    // document's permission first): the markup of this tool's kind over the page's text
    // selection, made like a dragged one (the kind's colour, author, subject, opacity, popup and
    // undo record), selected by its handler; the comment command also opens its note. 1 when a
    // markup was made.
    int ExecSelectionCommand(IPage* page, unsigned commandId) override;

    // The selected characters first … last as line rectangles: range rectangles join while they
    // stay on the line (not lower than half their height below it, not starting more than 2
    // units left of its right end); lines are kept top to bottom.
    static std::vector<FloatRect> MergeLineRects(IPD_TextPage* textPage, int first, int last);
    // The pane command of a markup kind.
    static unsigned PaneCommandOf(int kind);

private:
    // Hands the event to "SelectText" with its cursor left to this tool; 1 without it.
    int Forward(int (ITool::*event)(IPage*, unsigned, QPoint*), IPage* page, unsigned keyFlags, QPoint* point);
    void EndPress();
    // Makes the markup over the page's text selection; null when there is none or no list.
    IPD_Annot* MakeMarkup(IPage* page, IPD_TextPage* textPage);

    bool m_forwarding = false;
};
