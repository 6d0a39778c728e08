#pragma once
// The open password of a PDF that is being added to a list: asked with the password prompt while
// the file needs one, tried on the engine, three tries at most.
#include <QString>

class QWidget;

namespace PdfPasswordProbe {

// The password that opens path, or empty when none is needed, the prompt was cancelled, the
// password was wrong three times, or the file does not open at all.
QString AskPdfPassword(QWidget* owner, const QString& path);

}  // namespace PdfPasswordProbe
