#pragma once
// "SelectText": selects page text by dragging (also across pages) or by double-clicking a word
// (with Ctrl a sentence, with Shift a paragraph), copies it, and turns it into markups, a link
// or a bookmark. It works as the current tool or as the sub-tool of "Hand"; with "Hand" current,
// releasing a selection opens the selected-text pane above it.
//
// The selection itself lives in the pages (IPage::SetTextSelection); a selection across pages
// is a run of consecutive pages each holding its own range.
#include <QPointer>
#include <QRect>

#include "contracts/PluginInterfaces.h"
#include "document/tools/SelTextPane.h"
#include "engine/EngineTypes.h"

class IPD_Annot;
class IPD_TextPage;
class QMenu;

class CSelectTextTool : public ITool {
public:
    // Annotation kinds of the markups.
    static constexpr int kHighlightKind = 10;
    static constexpr int kUnderlineKind = 11;
    static constexpr int kSquigglyKind = 12;
    static constexpr int kStrikeOutKind = 13;
    // The gap between the selection and the pane, in pixels.
    static constexpr int kPaneGap = 12;

    CSelectTextTool() = default;
    ~CSelectTextTool() override;

    void SetHost(IHost* host) override { m_host = host; }
    void Terminate() override;
    const char* GetName() override { return "SelectText"; }
    int Activate(int flag) override;
    void Deactivate(ITool* next) override;

    int OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnRButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnRButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseWheel(IPage* page, unsigned keyFlags, short delta, QPoint* point) override;
    int DrawOverlay(IPage* /*page*/, QPainter* /*painter*/) override { return 0; }

    void SetOption19(int value) override { m_showIBeam = value; }
    int IsCapturing() override { return m_selecting; }
    IObjectHandler* GetObjectHandler() override { return nullptr; }
    int Copy(IPage* page) override;
    int ExecSelectionCommand(IPage* page, unsigned commandId) override;
    void DismissPopups(int /*value*/) override { ClosePane(); }

    // Where the pane goes for a selection box B in a client area C: centred over B, 12 pixels
    // above it (below it when that leaves the top), then pulled inside C's bottom, left and right.
    static QRect PlacePane(const QRect& selection, const QRect& client, const QSize& paneSize);
    // Whether the anchor and last end of the last drag make a selection, in either direction.
    static bool HasDragSelection(int anchor, int lastEnd);

    // The selection's bounding box on the page in view pixels (empty without a selection).
    static QRect SelectionBox(IPage* page);

    int Anchor() const { return m_anchor; }
    int End() const { return m_end; }
    CSelTextPane* Pane() const { return m_pane; }

    // Made by the context menu; tests may replace how it is shown (answering the chosen command).
    using MenuRunner = unsigned (*)(QMenu* menu, const QPoint& globalPoint);
    static void SetMenuRunner(MenuRunner runner);

private:
    // The character under the view point within the tolerances, -1 when none.
    static int CharAt(IPage* page, IPD_TextPage* textPage, const QPoint& point, float xTolerance, float yTolerance);
    static bool HasUsableSelection(IPage* page);
    void ClearDocumentSelections(IPage* page);
    void LeavePage(IPage* left, IPage* entered);
    void LeaveAnchorPage(IPage* entered);
    void OpenPane(IPage* page);
    // Hands a markup command to the annotation module's markup tool of its kind and clears the
    // selection; false when there is no such tool.
    bool MarkUpWithTool(IPage* page, unsigned commandId);
    void ClosePane();
    void SetCursor(IPage* page, Qt::CursorShape shape);
    int SelectUnitByStructure(IPage* page, const QPoint& point, bool paragraph, int* from, int* to);
    void SelectAllOf(IPage* page);
    void DeselectAll(IPage* page);
    void RunViewCopy(IPage* page);
    int CopyAllowed(IDocument* document);
    int AnnotateAllowed(IDocument* document);
    IPD_Annot* MakeMarkup(IPage* page, int kind);
    void FinishMarkup(IPage* page, IPD_Annot* annot);
    void AddBookmarkFromSelection(IPage* page, const QRect& box);

    int m_anchor = -1;
    int m_lastEnd = -1;
    int m_end = -1;
    int m_selecting = 0;
    IHost* m_host = nullptr;
    bool IsCurrentTool() const;
    IPage* m_anchorPage = nullptr;
    IPage* m_currentPage = nullptr;
    int m_showIBeam = 1;
    QPointer<CSelTextPane> m_pane;
};
