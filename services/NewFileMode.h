#pragma once
// Files the program writes for the user (conversion results, split parts, batch outputs) are
// written under a temporary name beside their target and renamed when whole. QTemporaryFile makes
// that file for its owner alone (0600), and a rename keeps the mode, so the temporary takes the
// target's mode before the rename: that of the file it replaces, or 0666 less the user's umask
// for a new file, as the engine's own saves do and as every desktop program's files are made.
#include <QString>

// Gives temporary the mode a file written at target gets. False when the mode cannot be set.
bool GiveNewFileMode(const QString& temporary, const QString& target);
