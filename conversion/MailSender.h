#pragma once
// Sends a message through the desktop's mail handler: xdg-email opens the user's mail program
// with a compose window holding the message and its attachments. The arguments go to the
// handler as they are, never through a shell. The mail program is the desktop's default mailto
// handler (CMailClientDiscovery); without one nothing is started.
//
// Send waits for the handler, which waits for the mail program to take the message (seconds
// when it has to start): call it on a worker thread, never the window's.
#include <QString>
#include <QStringList>

#include <atomic>

#include "conversion/MailClientDiscovery.h"
#include "conversion/MailMessage.h"

class CMailSender {
public:
    enum Result { kSent = 0, kNoMailProgram = 3, kHandOverFailed = 4, kAttachmentMissing = 7 };

    // The handler to run; empty: xdg-email found on the search path.
    explicit CMailSender(const QString& handler = QString());

    // cancel (may be null), once set, stops the wait and ends the handler.
    Result Send(const CMailMessage& message, const std::atomic<bool>* cancel = nullptr);
    // The mail program the last Send found (empty when none).
    const MailClient& Client() const { return m_client; }
    // The handler's arguments for a message.
    static QStringList Arguments(const CMailMessage& message);
    // What the handler said when it failed (its standard error), for a details line.
    QString FailureDetails() const { return m_details; }

private:
    QString m_handler;
    QString m_details;
    MailClient m_client;
};
