#pragma once
// The protection a document applies at its next save, filled by the protection commands.
#include <QString>

struct DocSecuritySettings {
    enum Mode : int {
        KeepSecurity = 0,  // the engine writes the document with the security it has
        SetPasswords = 1,  // apply the passwords and permissions below
        RemoveSecurity = 3,  // write without any encryption
    };

    int mode = KeepSecurity;
    int openPasswordSet = 0;  // non-zero: the open (user) password is written
    int permissionPasswordSet = 0;  // non-zero: the permission (owner) password is written
    int cipher = 0;  // PD_Cipher, passed to the engine unchanged
    int keyLength = 0;  // in bytes, passed unchanged
    QString openPassword;
    QString permissionPassword;
    int permissions = 0;  // the ISO 32000 P word
    int encryptMetadata = 0;
};
