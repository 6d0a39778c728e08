#pragma once
// The "PlaceSign" tool: places hand-made signatures from the signature store on pages and edits
// the signatures it placed.
//
// Armed with a signature file (the newest stored one at start-up, or the one chosen in the
// signature pane), it shows the signature under the pointer as it will land: its own upper-left
// corner at the pointer, at its placed size, turned as the view shows the page. A left click
// places it there as one page object. Then it selects signatures under the pointer, moves them
// by their body and resizes them by their eight grips (Shift keeps the proportions), and
// removes the selected one by the Delete key, the context menu or the action pane beside it.
// Only signatures count: other objects of the page are never selected, moved or removed by this
// tool.
//
// Every placing, move, resize and removal is one undo step, flags the page's objects as
// changed, marks the document modified and tells the host's page-view listeners (the
// thumbnails) that the page changed; a placing that fails changes nothing and says so.
// The selection and the object under the pointer are held by document, page handle and
// object id, and looked up on the page whenever they are used, so undo, a page read anew or a
// closed document never leave the tool with a pointer to an object that is gone.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include "contracts/PluginInterfaces.h"
#include "engine/EngineRef.h"
#include "engine/IPD_Signer.h"

class CSignActionPane;
class CSignaturePane;
class IPD_Page;
class IPD_PageObject;

class CPlaceSignTool : public ITool, public IDocumentListener, public IPlaceSignListener {
public:
    // The largest placed side, in page units.
    static constexpr int kMaxSide = 200;

    CPlaceSignTool();
    ~CPlaceSignTool() override;

    // ---- ITool
    void SetHost(IHost* host) override;
    void Terminate() override;
    const char* GetName() override { return "PlaceSign"; }
    int Activate(int flag) override;
    void Deactivate(ITool* next) override;
    int OnLButtonDown(IPage* page, unsigned flags, QPoint* point) override;
    int OnLButtonUp(IPage* page, unsigned flags, QPoint* point) override;
    int OnLButtonDblClk(IPage*, unsigned, QPoint*) override;
    int OnMouseMove(IPage* page, unsigned flags, QPoint* point) override;
    int OnRButtonDown(IPage*, unsigned, QPoint*) override;
    int OnRButtonUp(IPage* page, unsigned flags, QPoint* point) override;
    int OnMouseWheel(IPage*, unsigned, short, QPoint*) override { return 0; }
    int DrawOverlay(IPage* page, QPainter* painter) override;
    int OnKeyDown(unsigned key, unsigned flags) override;
    void DismissPopups(int value) override;

    // ---- IDocumentListener
    void OnDocumentActivated(IDocument* document) override;
    void OnDocumentDeactivated(IDocument*) override {}
    void OnDocumentClosing(IDocument* document) override;
    void OnBeforeSave(IDocument*) override {}
    void OnAfterSave(IDocument*) override {}

    // ---- IPlaceSignListener
    void OnSignatureFileChosen(const QString* path) override;

    // Removes the selected signature (one undo step); nothing without a selection.
    void RemoveSelectedObject();

    // The placed size (page units) of a signature whose page is width × height: half its size,
    // shrunk with its proportions to fit kMaxSide × kMaxSide.
    static QSize PlacedSize(float width, float height);

    QString ArmedPath() const { return m_armed; }
    const QImage& Preview() const { return m_preview; }
    // The selected signature and its page (looked up now), or null.
    IPD_PageObject* Selection(IPage** page = nullptr) const;
    IPD_PageObject* Hover() const;
    CSignaturePane* SignaturePane() const;
    CSignActionPane* ActionPane() const;
    bool IsSignature(IPD_PageObject* object) const;

private:
    // Where an object lives: its document, page handle and id.
    struct ObjectKey {
        IDocument* document = nullptr;
        int pageHandle = 0;
        int objectId = 0;
        bool IsSet() const { return document && objectId; }
    };

    ObjectKey KeyOf(IPage* page, IPD_PageObject* object) const;
    IPD_PageObject* Resolve(const ObjectKey& key, IPage** page) const;
    // The topmost signature at the view point of the page, or null.
    IPD_PageObject* SignatureAt(IPage* page, const QPoint& point) const;
    QRect ViewRect(IPage* page, IPD_PageObject* object) const;
    // The rectangle of the drag so far (view pixels) for the selection's rectangle r.
    QRect DraggedRect(const QRect& r, const QPoint& point) const;
    // The page rectangle the armed signature takes for a click at the view point: its upper-left
    // corner (in page space) at the point.
    FloatRect LandingRect(IPage* page, const QPoint& point) const;
    // The rectangle moved, whole, into the page's visible area.
    static FloatRect KeptOnPage(IPD_Page* page, FloatRect rect);
    // Places the armed signature at the view point; true when placed.
    bool Place(IPage* page, const QPoint& point);
    // Puts the selection on the view rectangle r of the page (one undo step).
    void ApplyRect(IPage* page, IPD_PageObject* object, const QRect& from, const QRect& to);
    // The preview for the pointer at the view point of the page: the signature rendered at the
    // size it takes there at the view's zoom, turned with the view, and where it stands.
    void UpdatePreview(IPage* page, const QPoint& point);
    // Flags the page's objects as changed, marks the document modified and tells the host's
    // page-view listeners that the page changed.
    void MarkChanged(IPage* page);
    void Disarm();
    void ClearSelection();
    void SetCursorFor(IPage* page, int part);
    void ShowActionPane(IPage* page, const QPoint& point);
    void CloseActionPane();
    void CloseSignaturePane();
    static void Refresh(IPage* page);

    IHost* m_host = nullptr;
    EngineRef<IPD_Signer> m_signer;
    QString m_armed;
    QSizeF m_armedSize;  // the armed signature's placed size in page units
    QImage m_preview;  // turned as the view shows the page
    QRect m_previewRect;  // where it is drawn (view pixels)
    QSize m_previewUpright;  // its size before turning
    int m_previewTurns = 0;  // quarter turns clockwise
    QPoint m_press;
    int m_part = 0;  // ObjectGrips::Part of the drag, 0 none
    ObjectKey m_selection;
    ObjectKey m_hover;
    QRect m_feedback;
    QPointer<CSignaturePane> m_signPane;
    QPointer<CSignActionPane> m_actionPane;
};
