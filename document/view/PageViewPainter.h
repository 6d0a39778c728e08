#pragma once
// CPageViewPainter: the page view's paint. The viewer paints its pieces straight into the
// window; over them go the marks of pages stopped at their work bound, text selections, the
// current tool's overlay, annotation frames and handles, search highlights, the caret of the
// text being typed and the rubber band a tool drags.
#include <QRect>

#include <memory>

#include "engine/EngineTypes.h"

class COrvEdt_PDFView;
class CTextCaret;
class IPage;
class QPainter;

class CPageViewPainter {
public:
    explicit CPageViewPainter(COrvEdt_PDFView& view);
    ~CPageViewPainter();

    void PaintView(QPainter* painter, const QRect& clip);
    void DrawSelectRect(QPainter* painter);
    // The rubber band; repaints the union of the old and new rectangles. colour is 0x00BBGGRR.
    void SetSelectRect(const QRect* oldRect, const QRect* newRect, int width, unsigned colour);

    void ShowCaret(IPage* page, const PointF* from, const PointF* to);
    void DeleteCaret();
    // Hides the caret and keeps it for the next text.
    void HideCaret();

private:
    void PaintOverlays(QPainter* painter);
    void PaintSearchHighlights(QPainter* painter);

    COrvEdt_PDFView& m_view;
    std::unique_ptr<CTextCaret> m_caret;
    QRect m_selectRect;
    int m_selectPenWidth = 1;
    unsigned m_selectColour = 0;
};
