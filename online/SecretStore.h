#pragma once
// The user's secrets in the desktop keyring: the Secret Service of the session (GNOME Keyring,
// KWallet and the like), through libsecret. Calls block for the short D-Bus round trip and may run
// on any thread. NoKeyring means that no keyring service answers (no session bus, none running,
// or it refused): the caller decides where the secret stays then.
#include <QString>

class CSecretStore {
public:
    enum class Result { Ok, NotFound, NoKeyring };

    static Result Read(const QString& name, QString* value);
    static Result Write(const QString& name, const QString& value);
    static Result Remove(const QString& name);
};
