#pragma once
// The crop dialog's preview: the page as it is shown (its page box, turned by its rotation) with
// the crop box over it as a dashed frame with eight handles. Dragging a handle moves its sides,
// dragging inside moves the whole box; both stay on the page. When the button is released the
// box is read back as margins and handed to the dialog.
#include <QImage>
#include <QWidget>

#include <functional>

#include "pages/CropGeometry.h"

class IPD_Page;

class CCropPreviewWnd : public QWidget {
    Q_OBJECT
public:
    explicit CCropPreviewWnd(QWidget* parent = nullptr);

    // The page shown (borrowed; it must outlive the preview's use of it), or null.
    void SetPage(IPD_Page* page);
    // Margins in points on the page's own sides; places the crop frame.
    void SetMargins(const CropMargins& margins);
    CropMargins Margins() const { return m_margins; }
    // Called with the margins read back from the frame after each press of the mouse.
    void SetMarginsListener(std::function<void(const CropMargins&)> listener) { m_listener = std::move(listener); }

    QRectF PageRect() const { return m_mapping.PageRect(); }
    QRectF CropRect() const { return m_cropRect; }
    // The handle squares in the order top-left, top, top-right, right, bottom-right, bottom,
    // bottom-left, left.
    QList<QRectF> HandleRects() const;

    QSize sizeHint() const override { return {260, 320}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static constexpr int kWholeBox = 8;
    void UpdateMapping();
    void PlaceCropRect();
    void RenderPage();
    int HandleAt(const QPointF& point) const;
    void DragTo(const QPointF& point);
    void SetCursorFor(int handle);

    IPD_Page* m_page = nullptr;
    CropGeometry::CPreviewMapping m_mapping;
    QImage m_image;
    QRectF m_cropRect;
    CropMargins m_margins;
    QPointF m_lastPoint;
    bool m_dragging = false;
    int m_handle = -1;
    std::function<void(const CropMargins&)> m_listener;
};
