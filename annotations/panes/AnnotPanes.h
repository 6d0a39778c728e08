#pragma once
// CAnnotPanes: the annotation module's windows over the page views, behind IAnnotPaneHooks. It
// keeps the popup notes (one per annotation and view), one action pane per handler (and one for
// the creation tools), and the creation tools' property panes, which it hands to the main
// frame's tool pane under the tools' buttons. As a document listener it has every note of a
// document write its text before the document is saved.
#include <QPointer>

#include <map>
#include <vector>

#include "annotations/AnnotServices.h"
#include "annotations/IAnnotPaneHooks.h"
#include "contracts/PluginInterfaces.h"

class CAnnotActionPane;
class CAnnotPropertyPane;
class CPopupFrame;
class IDocument;
class QRect;
class QSize;

class CAnnotPanes : public IAnnotPaneHooks, public IDocumentListener {
public:
    CAnnotPanes();
    ~CAnnotPanes() override;

    // The services the panes hand on (the host, the defaults; the hooks are this object).
    void SetServices(const CAnnotServices& services) { m_services = services; }

    // ---- IAnnotPaneHooks
    int ShowPopupNote(IPage* page, IPD_Annot* annot, int show) override;
    void ClosePopupNote(IPage* page, IPD_Annot* annot) override;
    void UpdatePopupLeader(IPage* page, IPD_Annot* annot, int show) override;
    void RefreshPopupNote(IPage* page, IPD_Annot* annot) override;
    void ShowActionPane(IAnnotHandler* owner, IAnnotOperation* operation, IPage* page, IPD_Annot* annot,
                        const QPoint& point) override;
    void HideActionPane(IAnnotHandler* owner) override;
    void CloseActionPane(IAnnotHandler* owner) override;
    void ShowToolPane(ITool* tool, int kind, unsigned commandId) override;
    void HideToolPane(ITool* tool) override;
    void CloseToolPane(ITool* tool) override;

    // ---- IDocumentListener
    void OnDocumentActivated(IDocument*) override {}
    void OnDocumentDeactivated(IDocument*) override {}
    void OnDocumentClosing(IDocument*) override {}
    void OnBeforeSave(IDocument* document) override;
    void OnAfterSave(IDocument*) override {}

    // The note of the annotation, or null; every note still open.
    CPopupFrame* FindNote(IPage* page, IPD_Annot* annot) const;
    std::vector<CPopupFrame*> Notes() const;
    CAnnotActionPane* ActionPane(IAnnotHandler* owner) const;
    CAnnotPropertyPane* ToolPane(ITool* tool) const;

    // Where the action pane of size goes for a point (view client coordinates) in a view of
    // the client size: above and right of the point, else below or left of it.
    static QPoint PlaceNearPoint(const QPoint& point, const QSize& size, const QRect& client);
    // Beside the annotation's rectangle, vertically centred on it; the place near the point when
    // that leaves the client area.
    static QPoint PlaceBesideAnnot(const QRect& annot, const QPoint& point, const QSize& size, const QRect& client);
    // The first size of a new note from its popup annotation's rectangle (view pixels).
    static QRect InitialNoteRect(const QRect& popupRect);

private:
    void ForgetClosedNotes();

    CAnnotServices m_services;
    std::vector<QPointer<CPopupFrame>> m_notes;
    std::map<IAnnotHandler*, QPointer<CAnnotActionPane>> m_actionPanes;
    struct ToolPaneEntry {
        QPointer<CAnnotPropertyPane> pane;
        unsigned command = 0;
    };
    std::map<ITool*, ToolPaneEntry> m_toolPanes;
};
