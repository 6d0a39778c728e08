#pragma once
// Internal to the engine: whether an encrypted file's owner password is empty
// (PDSDK_IsOwnerPasswordEmpty, engine/PDSDK_Security.h).
//
// MuPDF, like Acrobat, refuses the empty password as owner password when the user password is
// not empty too, so it cannot tell such a file from a protected one; every other reader (Poppler,
// qpdf, Ghostscript) opens it without a password and with every right. qpdf, which the engine
// already uses to pack files, says which password the empty one matched.
#include <string>

namespace orvend::engine {

// True when the file at path is encrypted and the empty password is its owner password. False
// for an unencrypted or unreadable file.
bool OwnerPasswordIsEmpty(const std::string& path);

}  // namespace orvend::engine
