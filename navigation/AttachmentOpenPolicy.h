#pragma once
// How the attachments pane treats a file it is asked to open. Names come from the PDF and are
// untrusted: a file is written only under its safe base name (PDSDK_SafeAttachmentName) into a
// private folder. A PDF opens in this program; any other file is handed to the desktop only after
// the user confirmed, and never when it is a program, a script or a desktop entry (by name or by
// its first bytes), which the desktop might run instead of showing.
#include <QByteArray>
#include <QString>

namespace AttachmentOpenPolicy {

enum Kind { kPdf, kOther, kRefused };

// Decides by the safe file name and the start of the data.
Kind Classify(const QString& safeName, const QByteArray& head);

}  // namespace AttachmentOpenPolicy
