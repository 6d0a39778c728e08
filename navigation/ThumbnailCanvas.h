#pragma once
// CThumbnailCanvas: where the thumbnail strip's engine viewer paints, a QPainter on the strip's
// window (or on a picture of it): the panel's ground, the drawn thumbnails, white paper where one
// is still coming, and each shown page's thin black frame.
#include "uikit/PainterViewCanvas.h"

#include <QRect>

class COrvEdt_NavPageThumbnView;

class CThumbnailCanvas final : public CPainterViewCanvas {
public:
    // The panel's colour around the thumbnails.
    static constexpr uint32_t kGroundColour = 0xF5F7FA;

    CThumbnailCanvas(COrvEdt_NavPageThumbnView* pane, QPainter* painter, QRect client)
        : CPainterViewCanvas(painter), m_pane(pane), m_client(client)
    {
    }

    void FillGround() override;
    void DrawPageDecoration(int pageIndex) override;

private:
    COrvEdt_NavPageThumbnView* m_pane;
    QRect m_client;
};
