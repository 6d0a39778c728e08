#pragma once
// The command tables of the main window's tool pane: the file group, the category tabs with the
// sub-pane each one owns, and the find group. The builder turns every row into one element in
// table order, so the order of the rows is the order of the buttons on screen.
#include <array>

#include "uikit/CommandRow.h"

namespace toolpane {

extern const std::array<CCommandRow, 7> kFileRows;
extern const std::array<CCommandRow, 6> kTabRows;
extern const std::array<CCommandRow, 11> kEditRows;
extern const std::array<CCommandRow, 9> kPagesRows;
extern const std::array<CCommandRow, 13> kCommentRows;
extern const std::array<CCommandRow, 4> kProtectRows;
extern const std::array<CCommandRow, 5> kConvertRows;
extern const std::array<CCommandRow, 5> kToolsRows;
extern const std::array<CCommandRow, 3> kFindRows;

// The menu a row's button opens (0 for none) and whether it draws a drop-down arrow.
int MenuOfRow(unsigned command, bool* arrow);

}  // namespace toolpane
