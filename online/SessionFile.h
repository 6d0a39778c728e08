#pragma once
// The bytes of the session file, read and written as nothing else may stand in for it.
#include <QByteArray>
#include <QString>

// Reads the session file. Whatever else stands at its path is no session: a symbolic link is not
// followed (it could lead the program to read or, later, overwrite another file), and a FIFO or
// device is refused at once instead of blocking the start-up sign-in for ever.
bool ReadSessionFileBytes(const QString& path, QByteArray* bytes);

// Writes a new owner-only file beside the session file and renames it into place: the rename
// replaces whatever stands there (a symbolic link included) without following it, and a reader
// never sees half a session. False when nothing was written.
bool WriteSessionFileBytes(const QString& path, const QByteArray& bytes);
