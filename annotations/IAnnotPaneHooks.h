#pragma once
// The windows that belong to annotations but come with the annotation panes: the popup note of
// an annotation, the floating action pane beside a selected annotation, and the property pane of
// a creation tool under its tool-pane button. Handlers and tools call them through this
// interface (the annotation module's CAnnotPanes); a caller without hooks skips the calls.
class IAnnotHandler;
class IAnnotOperation;
class IPage;
class IPD_Annot;
class ITool;
class QPoint;

class IAnnotPaneHooks {
public:
    // Opens (show non-zero) or hides the popup note of the annotation; non-zero when shown.
    virtual int ShowPopupNote(IPage* page, IPD_Annot* annot, int show) = 0;
    // Closes the popup note window of an annotation that goes away.
    virtual void ClosePopupNote(IPage* page, IPD_Annot* annot) = 0;
    // Shows or hides the leader from the annotation to its open popup note.
    virtual void UpdatePopupLeader(IPage* page, IPD_Annot* annot, int show) = 0;
    // The open popup note takes the annotation's colour again.
    virtual void RefreshPopupNote(IPage* page, IPD_Annot* annot) = 0;

    // The action pane of a handler beside a point of the view (its copy and delete buttons run
    // operation, which may be null); one pane per handler, hidden or closed by the handler.
    virtual void ShowActionPane(IAnnotHandler* owner, IAnnotOperation* operation, IPage* page, IPD_Annot* annot,
                                const QPoint& point) = 0;
    virtual void HideActionPane(IAnnotHandler* owner) = 0;
    virtual void CloseActionPane(IAnnotHandler* owner) = 0;

    // The property pane of a creation tool for its kind, attached to the tool's command.
    virtual void ShowToolPane(ITool* tool, int kind, unsigned commandId) = 0;
    // Hides the tool's property pane (it stays attached to its command).
    virtual void HideToolPane(ITool* tool) = 0;
    // Detaches the tool's property pane from its command and deletes it.
    virtual void CloseToolPane(ITool* tool) = 0;

protected:
    virtual ~IAnnotPaneHooks() = default;
};
