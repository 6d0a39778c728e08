#pragma once
// The handler of link annotations (kind 2, operation "Annot_Link"). A click on a link follows it
// (CLinkActivation); a right click offers deleting the link and editing it in the link settings
// dialog, which shows the link's own settings. Links are selected like other annotations but
// never moved or resized by their own handler, and a selected link shows nothing extra.
#include <QPointer>

#include "annotations/handlers/AnnotHandlerBase.h"

class CSetDestinationDlg;

class CAnnotLinkHandler : public CAnnotHandlerBase {
public:
    explicit CAnnotLinkHandler(const CAnnotServices& services);
    ~CAnnotLinkHandler() override;

    int HitTestHandle(IPage* page, IPD_Annot* annot, const QPoint& point, int* grip) override;
    int HitTest(IPage* page, IPD_Annot* annot, const QPoint& point) override;
    int Draw(IPD_Annot*, IPage*, QPainter*) override { return 1; }
    int OnLButtonDown(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnLButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnLButtonDblClk(IPage*, IPD_Annot*, unsigned, QPoint*) override { return 1; }
    int OnMouseMove(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    int OnMouseWheel(IPage*, IPD_Annot*, unsigned, short, QPoint*) override { return 0; }
    int OnRButtonDown(IPage*, IPD_Annot*, unsigned, QPoint*) override { return 0; }
    int OnRButtonUp(IPage* page, IPD_Annot* annot, unsigned flags, QPoint* point) override;
    // A link is moved only with a drag armed by another selected annotation.
    int ApplyDrag(IPage* page, IPD_Annot* annot, int grip, const QPoint& start, const QPoint& end) override;
    void ClosePane() override {}

    // Edits the link in the link settings dialog (the menu's "编辑..."); true when confirmed.
    bool EditLink(IPage* page, IPD_Annot* link);
    CSetDestinationDlg* DestinationPrompt() const;

private:
    void SetLinkCursor(IPage* page, IPD_Annot* annot, const QPoint& point);

    QPointer<CSetDestinationDlg> m_prompt;
};
