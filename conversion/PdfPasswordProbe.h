#pragma once
// The open password of a PDF that is being added to a list: asked with the password prompt while
// the file needs one, tried on the engine, three tries at most.
#include <QString>

class QWidget;

namespace PdfPasswordProbe {

struct Probe {
    enum State { kOpens, kDamaged, kRefused };
    // kOpens: it opens (with password when it needs one); kDamaged: it does not open as a PDF at
    // all; kRefused: it needs a password and the prompt was cancelled or three were wrong.
    State state = kOpens;
    QString password;
};

// Opens path on the engine, asking for its password when it needs one.
Probe ProbePdf(QWidget* owner, const QString& path);

}  // namespace PdfPasswordProbe
