#pragma once
// What every annotation handler shares: it is the IAnnotHandler of one kind and, as its second
// base, the IAnnotOperation registered under its operation name, whose clipboard, delete and key
// operations go to the embedded CAnnotClipboard. It holds the state of a press, the shared
// property operations (border width and colour, fill colour, opacity, each with an undo step
// where the colours and width are concerned) and the helpers of the per-kind handlers: the
// selection rules of a press, the context menu, the action pane and the selection colours.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include "annotations/AnnotClipboard.h"
#include "annotations/AnnotServices.h"
#include "contracts/IAnnotHandler.h"
#include "contracts/IAnnotOperation.h"

class CAnnotDocItem;
class IDocument;

class CAnnotHandlerBase : public IAnnotHandler, public IAnnotOperation {
public:
    CAnnotHandlerBase(const CAnnotServices& services, int kind, const char* operationName);
    ~CAnnotHandlerBase() override;

    // ---- IAnnotHandler
    int GetType() override { return m_kind; }
    QString GetCategory() override { return QStringLiteral("Annot"); }
    int CanHandle(IPD_Annot* annot) override;
    int DeleteAnnot(IPage* page, IPD_Annot* annot) override;
    void SetBorderWidth(IPage* page, IPD_Annot* annot, float width) override;
    void SetBorderColor(IPage* page, IPD_Annot* annot, unsigned colorref) override;
    void SetFillColor(IPage* page, IPD_Annot* annot, unsigned colorref) override;
    void SetOpacity(IPage* page, IPD_Annot* annot, float opacity) override;
    int OnEvent8(IPage*, IPD_Annot*, unsigned, QPoint*) override { return 1; }
    int OnMouseWheel(IPage* page, IPD_Annot* annot, unsigned flags, short delta, QPoint* point) override;
    // A right press hides any open pane and selects the annotation; the release shows its menu.
    int OnRButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnRButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    void ClosePane() override;
    int OpenPopupNote(IPage* page, IPD_Annot* annot) override { return ShowPopupNote(page, annot); }

    // ---- IAnnotOperation
    QString GetName() override { return m_name; }
    int CanDelete(IDocument* document, IDocItem* item) override { return m_clipboard.CanDelete(document, item); }
    int Delete(IDocument* document, IDocItem* item) override { return m_clipboard.Delete(document, item); }
    int CanCopy(IDocument* document, IDocItem* item) override { return m_clipboard.CanCopy(document, item); }
    int Copy(IDocument* document, IDocItem* item) override { return m_clipboard.Copy(document, item); }
    int CanCut(IDocument* document, IDocItem* item) override { return m_clipboard.CanCut(document, item); }
    int Cut(IDocument* document, IDocItem* item) override { return m_clipboard.Cut(document, item); }
    int CanPaste(IDocument* document) override { return m_clipboard.CanPaste(document); }
    int Paste(IDocument* document) override { return m_clipboard.Paste(document); }
    // Keys for an item of this operation go to the clipboard's key handling.
    int OnKeyDown(IDocument* document, IDocItem* item, unsigned key, unsigned flags) override;
    int OnKeyUp(IDocument*, IDocItem*, unsigned, unsigned) override { return 1; }

    // How many pixels a handle square reaches before and after its anchor.
    static constexpr int kHandleBefore = 6;
    static constexpr int kHandleAfter = 7;
    // The handle square around an anchor ([x − 6, x + 7) by [y − 6, y + 7)), grown by margin.
    static QRect HandleSquare(const QPoint& anchor, int margin = 0);

protected:
    // How a press on the annotation treats the document's selection and its focus item (the
    // focus item arms a drag of the whole selection).
    enum class FocusRule {
        Always,  // a newly selected or an already selected annotation becomes the focus item
        WhenSelected,  // only an annotation that was selected before the press
        Never,
    };

    // The current tool is the eraser, which takes presses over annotations itself.
    bool EraserIsCurrent() const;
    // Selects on a press (Ctrl in flags adds or removes); true when the annotation left the
    // selection, which then repaints only around it.
    bool SelectOnPress(IPage* page, IPD_Annot* annot, unsigned flags, bool wasSelected, FocusRule rule);
    // The end of a left press on the annotation: SelectOnPress, the grip under the point kept in
    // the page's spare value for the drag, the rectangle the drag starts from, and the repaint
    // (only around the annotation when it left the selection). Answers 1, the press taken.
    int TakePress(IPage* page, IPD_Annot* annot, unsigned flags, bool wasSelected, FocusRule rule, const QPoint& point);
    // Selects on a right press: an annotation not selected replaces the selection.
    void SelectOnRightPress(IPage* page, IPD_Annot* annot);
    // The selection item of the annotation, named with this operation.
    void MakeItem(IPD_Annot* annot, IPage* page, CAnnotDocItem* out) const;
    // The document's selected item of the annotation (searched from the first, or from the last).
    static IDocItem* FindSelectedItem(IDocument* document, IPD_Annot* annot, bool fromLast = false);
    // Whether the selection's last item is the annotation.
    static bool IsLastSelected(IPage* page, IPD_Annot* annot);

    // The annotation's context menu at the view point, and its commands.
    void RunContextMenu(IPage* page, IPD_Annot* annot, const QPoint& point, bool deleteFromLast = false);
    // The action pane beside the point, hidden and closed.
    void ShowActionPane(IPage* page, IPD_Annot* annot, const QPoint& point);
    void HidePane();
    int ShowPopupNote(IPage* page, IPD_Annot* annot);
    void UpdatePopupLeader(IPage* page, IPD_Annot* annot, int show);

    // The colour of selection frames and handles: the annotation's colour (fallback when it has
    // none) with every channel turned by 0xAA, so that it stands out from the annotation.
    static QColor FeedbackColour(IPD_Annot* annot, int fallback);
    // Draws a filled handle square around the anchor.
    static void DrawHandle(QPainter* painter, const QPoint& anchor, const QColor& colour);

    // Repaints the view's overlays (selection frames, handles, outlines).
    static void RepaintView(IPage* page);
    static void RepaintArea(IPage* page, const QRect& area);
    static void MarkModified(IPage* page);

    // Which setters tell the host the colour as the kind's current colour.
    bool m_tellsBorderKindColor = true;
    bool m_tellsFillKindColor = false;

    CAnnotServices m_services;
    int m_kind;
    QString m_name;
    QRect m_pressRect;
    bool m_pressed = false;
    QPoint m_pressPoint;
    QPoint m_lastPoint;
    CAnnotClipboard m_clipboard;
};
