#pragma once
// What the annotation creation tools share: their name, kind and property pane; activation and
// deactivation (each clears the document's selection); the recipe that gives a new annotation
// the defaults of its kind; the steps that commit a finished annotation (the document marked
// modified, its popup, its undo record, the view told, the new annotation selected, and the
// return to "Hand" for the tools that go back); and the double click that opens the popup note
// of the annotation under the pointer.
#include <QPoint>
#include <QString>

#include "annotations/AnnotServices.h"
#include "contracts/PluginInterfaces.h"
#include "engine/EngineTypes.h"

class IPD_Annot;
class IPD_AnnotList;

class CAnnotToolBase : public ITool {
public:
    CAnnotToolBase(const CAnnotServices& services, const char* name, int kind, unsigned paneCommand, int cursor);

    void SetHost(IHost* host) override { m_services.host = host; }
    void Terminate() override;
    const char* GetName() override { return m_name; }
    int Activate(int flag) override;
    void Deactivate(ITool* next) override;
    int OnLButtonDblClk(IPage* page, unsigned keyFlags, QPoint* point) override;
    // A right click on an annotation is the annotation's: its menu, not the page's.
    int OnRButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnRButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnMouseWheel(IPage*, unsigned, short, QPoint*) override { return 0; }
    int DrawOverlay(IPage*, QPainter*) override { return 0; }
    int IsCapturing() override { return m_capturing ? 1 : 0; }

    int Kind() const { return m_kind; }

protected:
    // What the defaults recipe sets besides the common properties.
    struct Recipe {
        bool interiorColour = false;  // the kind's fill colour, when it has one
        bool creationDate = true;  // the creation date as well as the modification date
    };

    // Clears the selection of the active document and repaints its current page's view.
    void ClearActiveSelection();
    // Makes an annotation of the tool's kind in the list with the kind's defaults (colour,
    // border, opacity, author, subject, a new name, the dates); null when the list makes none.
    IPD_Annot* NewAnnot(IPD_AnnotList* list, const Recipe& recipe);
    // The engine page's annotation list of the page.
    static IPD_AnnotList* EngineListOf(IPage* page);
    // The current colour of the kind: the one chosen last in its pane, else the default.
    int KindColour(bool fill) const;
    // The commit's middle steps: the document marked modified, the popup made, and the undo
    // record of the annotation and its popup. Every new annotation gets its undo record, on
    // whichever page it was made.
    IPD_Annot* CommitAnnot(IPage* page, IPD_Annot* annot);
    static void RecordAdd(IPage* page, IPD_Annot* annot, IPD_Annot* popup);
    // The last steps: the selection cleared, the tool reset, back to "Hand" unless the tool
    // stays, and the annotation (when there is one) selected under its operation name.
    void SelectAndReturn(IPage* page, IPD_Annot* annot, const char* handlerName, bool mayReturn);
    // Takes the annotation in progress off the page again (a drag that came back, a click).
    void DropAnnotInProgress();
    // Resets the press state.
    void ResetPress();
    // Opens the popup note of the topmost annotation whose rectangle holds the point.
    int OpenPopupNoteUnder(IPage* page, const QPoint& point);
    void SetCursor(IPage* page) const;
    // A click on a selected annotation of the tool's kind shows the floating property window for
    // it at the point; true when there was one.
    bool ShowPaneForSelectedAt(IPage* page, const QPoint& point);
    void HideFloatingPane();
    // Hands a right-button event over an annotation to the annotations' object handler, as
    // "Hand" does; 0 when no annotation is under the point or a shape is being made.
    int ForwardRightButton(int (IObjectHandler::*event)(IPage*, IDocItem*, unsigned, QPoint*), IPage* page,
                           unsigned keyFlags, QPoint* point);

    CAnnotServices m_services;
    const char* m_name;
    int m_kind;
    unsigned m_paneCommand;
    int m_cursor;
    IPD_Annot* m_annot = nullptr;
    bool m_capturing = false;
    bool m_pressed = false;
    QPoint m_pressPoint{-1, -1};
    QPoint m_currentPoint;
    IPage* m_pressPage = nullptr;
    int m_keepTool = 0;
};
