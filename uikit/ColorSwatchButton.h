#pragma once
// A button that shows a chosen colour; dialogs put it next to a colour choice and open the
// colour picker when it is clicked.
#include <QAbstractButton>

#include "uikit/DrawingHelpers.h"

class CColorSwatchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CColorSwatchButton(QWidget* parent = nullptr);

    void SetColor(ColorRef colour);
    ColorRef GetColor() const { return m_colour; }
    bool IsHovered() const { return m_hovered; }

    // Tone i (0..63) of the shading under the swatch, by hover and selection.
    static ColorRef ShadeTone(int tone, bool hovered, bool selected);
    // The tone of row y of a swatch h pixels high.
    static int ToneForRow(int y, int height);

    QSize sizeHint() const override { return QSize(40, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PaintBorder(QPainter& painter, const QRect& inner, bool focused) const;

    ColorRef m_colour = 0;
    bool m_hovered = false;
};
