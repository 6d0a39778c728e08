#pragma once
// A tool button that opens its menu when it is released (not when pressed) and remembers the
// item chosen last, which carries a check mark the next time the menu opens. The chosen command
// is posted to the element's command target (or the main window).
#include "uikit/UiEditElement.h"

class CUiMenuButtonElement : public CUiEditElement {
public:
    void OnLButtonDown(int flags) override;
    void OnLButtonUp(int flags) override;

    unsigned GetLastCommand() const { return m_lastCommand; }

private:
    unsigned m_lastCommand = 0;
};
