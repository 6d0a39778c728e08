#pragma once
// What a new file name typed by the user may be, and where a rename leads.
#include <QString>

// One file-name component: not empty, no "/" or "\", no control character, not "." or "..", and
// none of the device names other systems reserve (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or
// without an extension), so that the file can travel to them.
bool IsValidFileNameComponent(const QString& name);

// The name without its extension ("report.v2.pdf" → "report.v2"; a leading dot is no extension).
QString BaseNameOf(const QString& fileName);
// The extension with its dot (".pdf"), or "".
QString ExtensionOf(const QString& fileName);

// The path a rename of path to the base name newBase leads to: the same folder, the old extension
// kept. "" when newBase is no valid file-name component.
QString RenameTarget(const QString& path, const QString& newBase);
