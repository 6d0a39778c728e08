#pragma once
// A colour swatch button: a solid colour, the no-colour swatch (red diagonal) or the
// rainbow face of the more-colours swatch, ringed while hot or selected.
#include <QPushButton>

#include <QColor>

#include "uikit/DrawingHelpers.h"

class CGradientButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr ColorRef kNoColor = 0xFFFFFFFF;

    explicit CGradientButton(QWidget* parent = nullptr);

    void SetColor(ColorRef colour);
    ColorRef GetColor() const { return m_colour; }
    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    // The more-colours swatch shows the rainbow instead of its colour.
    void SetGradient(bool gradient);
    bool IsHovered() const { return m_hover; }

    // Face rectangle F of the item rectangle r.
    static QRect FaceRect(const QRect& r, bool pressed);
    // F narrowed to the fixed size, each dimension only when it is smaller than r's.
    static QRect FixedFaceRect(const QRect& face, const QRect& r, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DrawGradientFace(QPainter& painter, const QRect& r, QRect face) const;
    void DrawNoColourFace(QPainter& painter, const QRect& face) const;
    static void DrawFaceOutline(QPainter& painter, const QRect& face);

    bool m_gradient = false;
    ColorRef m_colour = 0xFFFFFF;
    bool m_selected = false;
    bool m_fixedSize = false;
    int m_fixedWidth = 0;
    int m_fixedHeight = 0;
    bool m_hover = false;
};
