#pragma once
// CAnnotActionPane: the small grey bar of four icon buttons beside a selected annotation: Copy
// (the marked text of a text markup, else the annotation to the annotation clipboard), Delete,
// Note (the annotation's popup note) and Properties (the annotation's property pane: a colour
// pane for notes and text markups, a line pane for lines, polylines and ink, a shape pane for
// squares, circles and polygons). A child of the page view's window drawn as a rounded card over
// the page. It hides when one of its buttons is used, on a press elsewhere (the press still
// reaches what it landed on), on Esc and when the pointer reaches the tool pane. It refers to its
// annotation weakly: once the annotation has left the page the buttons only hide the pane.
#include <QPointer>
#include <QWidget>

#include <functional>

#include "annotations/AnnotServices.h"
#include "annotations/panes/AnnotRef.h"

class CAnnotPropertyPane;
class CIconTextButton;
class CPaneHideRules;
class IAnnotOperation;
class IPage;
class IPD_Annot;

class CAnnotActionPane : public QWidget {
    Q_OBJECT
public:
    enum Button { kCopy = 0, kDelete, kNote, kProperties, kButtonCount };

    CAnnotActionPane(const CAnnotServices& services, QWidget* viewWindow);
    ~CAnnotActionPane() override;

    void SetAnnot(IPage* page, IPD_Annot* annot);
    // The annotation's operation (copy and delete); null makes those two buttons do nothing.
    void SetOperation(IAnnotOperation* operation) { m_operation = operation; }
    // Opens the annotation's popup note (the Note button).
    void SetNoteOpener(std::function<void(IPage*, IPD_Annot*)> opener) { m_openNote = std::move(opener); }

    const CAnnotRef& Ref() const { return m_ref; }
    CIconTextButton* ButtonAt(int button) const { return m_buttons[button]; }
    // The property pane the Properties button opened last (null before).
    CAnnotPropertyPane* PropertyPane() const { return m_shownPane.data(); }

    // The button commands.
    void CopyMarkedText();
    void DeleteAnnot();
    void OpenNote();
    void OnProperties();

    // Which property pane an annotation kind has: 1 colour, 2 line, 3 shape, 0 none.
    static int PaneKindOf(int annotKind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Build();
    QString IconPathFor(int button, bool markup) const;
    CAnnotPropertyPane* PaneFor(int paneKind, IPage* page, IPD_Annot* annot);

    CAnnotServices m_services;
    CAnnotRef m_ref;
    IAnnotOperation* m_operation = nullptr;
    std::function<void(IPage*, IPD_Annot*)> m_openNote;
    CIconTextButton* m_buttons[kButtonCount] = {};
    int m_separatorX = 0;
    CPaneHideRules* m_rules = nullptr;
    // The property panes made on first use, one of each kind; deleted with the action pane.
    QPointer<CAnnotPropertyPane> m_panes[3];
    QPointer<CAnnotPropertyPane> m_shownPane;
};
