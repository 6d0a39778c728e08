#pragma once
// The stream cipher of the session file (ArcFour): enciphering and deciphering are the same call.
// It hides the file's text from a casual look, no more; the file's 0600 mode keeps others out.
#include <QByteArray>

QByteArray ArcFourCrypt(const QByteArray& data, const QByteArray& key);
