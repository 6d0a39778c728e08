#pragma once
// An owner-drawn check box: a square mark of at most 16 px, ticked when checked, with the
// text beside it. Clicking toggles it.
#include "uikit/RadioButton.h"

class CImageButton : public CRadioButton {
    Q_OBJECT
public:
    explicit CImageButton(QWidget* parent = nullptr);

    // The three points of the tick inside the mark square.
    static std::array<QPointF, 3> TickPoints(const QRectF& square);

protected:
    void DrawItem(QPainter& painter, const QRect& r) override;
    void OnReleased() override;
    void OnPointerLeft() override;
    void enterEvent(QEnterEvent* event) override;
};
