#pragma once
// The handler of image objects for the "EditPara" tool (type 1): selection, moves and resizes by
// their grips (Shift or the pane's keep-ratio toggle keeps the proportions), crop mode with its
// four crop marks, rotation, replacement, export, stacking order, deletion and the image pane.
#include <QPointer>
#include <QString>

#include "editing/ImageObjectPane.h"
#include "editing/PageObjectHandler.h"

class CImageObjectHandler : public CPageObjectHandler {
public:
    explicit CImageObjectHandler(IHost* host) : CPageObjectHandler(host) {}
    ~CImageObjectHandler() override;

    int GetType() override { return 1; }
    int CanHandle(IPD_PageObject* object) override;
    int HitTest(IPD_PageObject* object, IPage* page, const QPoint& point) override;
    int OnLButtonDown(IPage* page, IPD_PageObject* object, unsigned flags, const QPoint& point) override;
    int OnLButtonUp(IPage* page, IPD_PageObject* object, unsigned flags, const QPoint& point) override;
    int OnRButtonDown(IPage* page, IPD_PageObject* object, unsigned flags, const QPoint& point) override;
    int OnMouseWheel(IPage* page, IPD_PageObject* object, unsigned flags, int delta, const QPoint& point) override;
    void OnDrag(IPage* page, IPD_PageObject* object, int part, const QPoint& press, const QPoint& previous,
                const QPoint& point, bool firstMove) override;
    void EndDrag(IPage* page, IPD_PageObject* object, int part, const QPoint& press, const QPoint& point) override;
    void DrawSelection(IPD_PageObject* object, IPage* page, QPainter* painter) override;

    // Turns the image about its centre (positive: counter-clockwise), with an undo step.
    void Rotate(IPD_PageObject* object, IPage* page, float degrees);
    // Crop mode on for the object, or off (null) without applying anything.
    void SetCropMode(IPD_PageObject* object, IPage* page);
    bool IsCropMode() const { return m_cropMode; }
    // A new object showing the file in the old one's place, with an undo step; null when the
    // engine cannot read the file (nothing changes then).
    IPD_PageObject* ReplaceImage(IPD_PageObject* object, IPage* page, const QString& path);
    bool ExportImage(IPD_PageObject* object, const QString& path);
    // Width and height in points, the lower-left corner kept.
    void SetSize(IPD_PageObject* object, IPage* page, float width, float height);

    // The actions of the image menu and the image pane.
    void RotateLeft(IPage* page, IPD_PageObject* object) { Rotate(object, page, 90.0f); }
    void RotateRight(IPage* page, IPD_PageObject* object) { Rotate(object, page, -90.0f); }
    void StartCrop(IPage* page, IPD_PageObject* object);
    void DeleteImage(IPage* page, IPD_PageObject* object) { Delete(object, page); }
    void BringToFront(IPage* page, IPD_PageObject* object) { Reorder(page, object, 2); }
    void SendToBack(IPage* page, IPD_PageObject* object) { Reorder(page, object, 1); }
    void ExportWithDialog(IPage* page, IPD_PageObject* object);
    void ReplaceWithDialog(IPage* page, IPD_PageObject* object);
    // Shows the image pane beside the object (near point for a tall image).
    void ShowImagePane(IPage* page, IPD_PageObject* object, const QPoint& point);
    void CloseImagePane();
    void HideImagePane();
    CImageObjectPane* Pane() const { return m_pane; }

protected:
    bool KeepRatio() const override;
    void ShowObjectCursor(IPage* page, IPD_PageObject* object, const QPoint& point) override;

private:
    void Reorder(IPage* page, IPD_PageObject* object, int direction);

    bool m_cropMode = false;
    QRect m_cropRect;
    QPointer<CImageObjectPane> m_pane;
};
