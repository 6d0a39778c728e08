#pragma once
// Sends a message through the desktop's mail handler: xdg-email opens the user's mail program
// with a compose window holding the message and its attachments. The arguments go to the
// handler as they are, never through a shell.
#include <QString>
#include <QStringList>

#include "conversion/MailMessage.h"

class CMailSender {
public:
    enum Result { kSent = 0, kNoMailProgram = 3, kHandOverFailed = 4, kAttachmentMissing = 7 };

    // The handler to run; empty: xdg-email found on the search path.
    explicit CMailSender(const QString& handler = QString());

    Result Send(const CMailMessage& message);
    // The handler's arguments for a message.
    static QStringList Arguments(const CMailMessage& message);
    // What the handler said when it failed (its standard error), for a details line.
    QString FailureDetails() const { return m_details; }

private:
    QString m_handler;
    QString m_details;
};
