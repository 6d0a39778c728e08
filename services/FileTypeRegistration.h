#pragma once
// Makes the program the user's handler of a file type, the freedesktop way: a desktop entry in
// $XDG_DATA_HOME/applications and the default for the type's MIME type in
// $XDG_CONFIG_HOME/mimeapps.list. Everything is written for this user; nothing needs elevation.
//
// The document type name becomes the desktop file id: its part before the first "." in lower
// case, with ".desktop" ("OrvendPDF.document" gives "orvendpdf.desktop").
#include <QString>

// 1 when the desktop entry and the default were written; 0 when the document type or the
// extension is empty, the program path names no file, the extension has no known MIME type, or
// either file could not be written.
int RegisterDocumentType(const QString& documentType, const QString& extension, const QString& programPath);

QString DesktopFileIdForDocumentType(const QString& documentType);

// The program path as the first word of an Exec line: quoted, with the characters the desktop
// entry format reserves escaped. Empty for a path that holds a line break.
QString QuoteDesktopExecProgram(const QString& programPath);

// mimeapps.list text with `mimeType=desktopId` set under [Default Applications]; every other
// line is kept as it was.
QString SetDefaultApplication(const QString& mimeAppsText, const QString& mimeType, const QString& desktopId);

// True when an argument after the program path is a register switch: "register" or
// "regserver" after "-" or "/", in any case ("-register", "/RegServer").
bool HasRegisterSwitch(int argc, const char* const* argv);

// The register switches, handled before anything needs a window system (main() calls this
// before it makes the application object): registers this program (its own file, read from
// /proc/self/exe) as the handler of ".pdf" under "OrvendPDF.document". Returns the exit status
// (0 registered, 1 not, with a line on standard error); -1 when the command line holds no
// register switch and the program starts normally.
int RunRegisterSwitches(int argc, const char* const* argv);
