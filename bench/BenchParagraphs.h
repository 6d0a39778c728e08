#pragma once
// orvend-bench --paragraphs FILE...: how many of each file's paragraphs the engine would edit, and
// why it refuses the others. Prints one line a file:
//   path  load-status  pages  paragraphs  editable  refused-as:count ...
// where refused-as names IPD_Paragraph's refusal kinds (rotated, vertical, type3, form, font,
// clip, rtl, read-only, locked). Answers 0 when every file was read.
#include <string>
#include <vector>

int CountParagraphRefusals(const std::vector<std::string>& paths);
