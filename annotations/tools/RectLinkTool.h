#pragma once
// "RectLink": the user drags a rectangle, shown as a translucent band; at the release the link
// settings dialog asks what the link does and how it looks, and only a confirmed dialog makes
// the link. The tool then returns to "Hand". A link that goes to a page view is finished in the
// set-destination prompt: it is recorded when the destination is confirmed there, and removed
// again when the prompt is cancelled.
#include <QPointer>
#include <QRect>

#include <functional>

#include "annotations/tools/AnnotToolBase.h"

class COrvEdt_LinkSettingDlg;
class CSetDestinationDlg;

class CRectLinkTool : public CAnnotToolBase {
public:
    explicit CRectLinkTool(const CAnnotServices& services);
    ~CRectLinkTool() override;

    void Terminate() override;
    int Activate(int flag) override;
    void Deactivate(ITool* next) override;
    int OnLButtonDown(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonUp(IPage* page, unsigned keyFlags, QPoint* point) override;
    int OnLButtonDblClk(IPage*, unsigned, QPoint*) override { return 0; }
    int OnMouseMove(IPage* page, unsigned keyFlags, QPoint* point) override;
    int DrawOverlay(IPage* page, QPainter* painter) override;
    // The selected-text pane's link button: a link over the selected text's box.
    int ExecSelectionCommand(IPage* page, unsigned commandId) override;

    QRect Band() const { return m_band; }
    CSetDestinationDlg* DestinationPrompt() const;

private:
    // The link in the page's rectangle between two view points.
    IPD_Annot* CreateLink(IPage* page, const QPoint& corner1, const QPoint& corner2);
    // Asks the link settings dialog and makes the link it describes over the rectangle between
    // the two view points; false when the dialog was cancelled or no link could be made.
    bool LinkFromDialog(IPage* target, const QPoint& corner1, const QPoint& corner2);
    void RepaintBand(IPage* page, const QRect& previous);

    QRect m_band;
    QPointer<CSetDestinationDlg> m_prompt;
};
