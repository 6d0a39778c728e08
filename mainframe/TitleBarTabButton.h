#pragma once
// The title bar's start-page button, shaped like a tab: with its check mark it is a light tab
// with rounded top corners reaching to the bottom of the caption band.
#include "uikit/UiButton.h"

class CTitleBarTabButton : public CUiButton {
public:
    // The text always counts, whatever the caller asks, and 8 × 4 pixels are added.
    void Measure(int* cx, int* cy, int withText) override;
    void Paint(QPainter& painter) override;
};
