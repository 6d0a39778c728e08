#pragma once
// The user's account with the web service. Starts logged out, without a token.
#include <QString>

class CAccountClient {
public:
    bool IsLoggedIn() const { return !m_token.isEmpty(); }
    const QString& Token() const { return m_token; }

private:
    QString m_token;
};
