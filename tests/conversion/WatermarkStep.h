#pragma once
// An unsaved edit made as a user makes it: a text watermark on every page of the active document,
// typed into the Edit tab's watermark dialog and applied.
#include <QString>

#include <functional>

// chooseFromMenu(menu, item) clicks the tool-pane element menu and chooses item from the menu it
// opens (the running program's AnswerNextMenu, then ClickToolPane); the Edit tab is shown. True
// when the dialog came and was applied.
bool AddTextWatermark(const std::function<void(unsigned menu, unsigned item)>& chooseFromMenu, const QString& text);
