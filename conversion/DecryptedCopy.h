#pragma once
// A copy of a password-protected PDF without its encryption, for an online conversion: the
// password given when the file was added opens it on this machine and never leaves it.
#include <QString>

class CDecryptedCopy {
public:
    enum Result {
        kNotNeeded,  // the file opens without a password: it is sent as it is
        kMade,  // the copy was written to target
        kWrongPassword,  // the password does not open the file (or none was given)
        kNotWritten,  // the copy could not be written
    };
    static Result Make(const QString& path, const QString& password, const QString& target);
};
