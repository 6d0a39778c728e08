#pragma once
// Turns a text into its translation through one of the public services (Google Cloud Translation
// v2, Baidu Fanyi, Youdao with the v3 signature), in each service's own request format. One call
// is one blocking request: callers run it off the user-interface thread. It keeps no state, so
// several may run at once.
#include <QString>
#include <atomic>

#include "online/TranslatorSettings.h"

struct TranslationResult {
    enum Status {
        kOk,
        kNoKey,  // the service's keys are not set
        kBadAddress,  // not https (plain http only to this machine)
        kUnreachable,  // the transfer failed; detail says how
        kTimedOut,
        kRefused,  // the service answered with an error; detail is its message
        kBadReply,  // not the service's reply format
        kUnsupported,  // not one of the three services
        kCancelled,  // the caller's stop flag ended it
    };
    Status status = kUnsupported;
    QString text;  // the translation (kOk only)
    QString detail;
};

class CTranslator {
public:
    // A set stop flag ends the request under way within a moment (libcurl asks at least once a
    // second) and keeps a request not yet sent from being sent.
    explicit CTranslator(TranslatorSettings settings, const std::atomic<bool>* stop = nullptr)
        : m_settings(std::move(settings)), m_stop(stop)
    {
    }

    TranslationResult Translate(int service, int sourceKey, int targetKey, const QString& text) const;

    // The text Youdao's v3 signature covers: the text itself up to 20 characters, else its first
    // 10, its length and its last 10.
    static QString YoudaoSignInput(const QString& text);
    // The address may be used: https, or plain http to this machine only.
    static bool IsAllowedAddress(const QString& address);

private:
    TranslationResult Google(int sourceKey, int targetKey, const QString& text) const;
    TranslationResult Baidu(int sourceKey, int targetKey, const QString& text) const;
    TranslationResult Youdao(int sourceKey, int targetKey, const QString& text) const;

    TranslatorSettings m_settings;
    const std::atomic<bool>* m_stop;
};
