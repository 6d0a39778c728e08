#pragma once
// The page bar's zoom box: shows the zoom as text ("150%") and opens the zoom menu when released.
// The chosen menu command goes to the window that holds the element (the page bar), never to the
// command target, so the zoom commands cannot reach the annotation tools that share their ids.
#include "uikit/UiEditElement.h"

class CUiZoomBoxElement : public CUiEditElement {
public:
    // The widest text the box makes room for before the first zoom arrives.
    static constexpr const char* kWidestText = "6400%";

    void Measure(int* cx, int* cy, int withText) override;
    void OnLButtonDown(int flags) override;
    void OnLButtonUp(int flags) override;

    void SetText(const QString& text);
    // The zoom-menu command check-marked when the menu opens; 0 for none.
    void SetCheckedCommand(unsigned command) { m_checkedCommand = command; }

private:
    unsigned m_checkedCommand = 0;
};
