#pragma once
// orvend-bench --replace OLD NEW OUT FILE: every whole-word, case-sensitive hit of OLD in FILE is
// replaced by NEW through the engine's paragraphs exactly as the search pane's Replace all does
// (the hit placed in its paragraph by its rectangles and checked to read as OLD, the paragraph's
// hits replaced from the last to the first, each through PDSDK_ReplaceParagraphText), and the
// document is saved to OUT. Prints
//   path  load-status  pages  hits  replaced  refused  not-placed  save-status
// and answers 0 when the file was read and saved.
#include <string>

int ReplaceInFile(const std::string& path, const std::string& oldText, const std::string& newText,
                  const std::string& out);
