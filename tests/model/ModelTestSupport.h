#pragma once
// Fixtures of the document model's tests: the engine loaded, scratch folders, PDF files written by
// the engine.
#include <QString>

namespace modeltest {

// Loads the engine once for the test program.
void LoadEngine();
QString ScratchDir(const char* prefix);
// A PDF of pageCount pages of 300 × 500 points written by the engine; false when it failed.
bool WritePdf(const QString& path, int pageCount);

}  // namespace modeltest
