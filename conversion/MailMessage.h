#pragma once
// A message handed to the desktop's mail program: recipients, subject, body and attachments.
// The user completes it in the program's compose window.
#include <QList>
#include <QString>
#include <QStringList>

struct MailAttachment {
    QString path;
    QString displayName;
};

struct CMailMessage {
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
    QList<MailAttachment> attachments;
};
