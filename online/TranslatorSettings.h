#pragma once
// Where the translation services are and the keys the user was issued by each. All of it lives in
// the user's settings (section "Online\Translate"); nothing is built in, and none of it is logged.
#include <QString>

struct TranslatorSettings {
    QString googleAddress;  // scheme and host, e.g. https://translation.googleapis.com
    QString baiduAddress;
    QString youdaoAddress;
    QString googleKey;
    QString baiduAppId;
    QString baiduSecret;
    QString youdaoAppKey;
    QString youdaoSecret;
    int timeoutSeconds = 20;  // for the whole request

    // The user's settings, with the services' public addresses where none is set.
    static TranslatorSettings Load();
    // Keeps the keys of values (its addresses and time-out are not touched): the identifiers in
    // the settings, each secret in the keyring when one answers, else in the settings file, which
    // only its owner may read. An empty key is removed from both.
    static void SaveKeys(const TranslatorSettings& values);
    // Whether the keys the service needs are all set.
    bool HasKeys(int service) const;
    QString Address(int service) const;
};
