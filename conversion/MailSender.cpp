#include "conversion/MailSender.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// xdg-email returns once the mail program has the message; a handler that hangs is given up.
constexpr int kHandOverMilliseconds = 60000;
// How often the wait looks at the cancel flag.
constexpr int kCancelLookMilliseconds = 100;

}  // namespace

CMailSender::CMailSender(const QString& handler)
    : m_handler(handler.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-email")) : handler)
{
}

QStringList CMailSender::Arguments(const CMailMessage& message)
{
    QStringList arguments;
    for (const QString& address : message.cc)
        arguments << QStringLiteral("--cc") << address;
    for (const QString& address : message.bcc)
        arguments << QStringLiteral("--bcc") << address;
    if (!message.subject.isEmpty())
        arguments << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        arguments << QStringLiteral("--body") << message.body;
    for (const MailAttachment& attachment : message.attachments)
        arguments << QStringLiteral("--attach") << QFileInfo(attachment.path).absoluteFilePath();
    // Addresses come last; "--" keeps one that starts with a dash from reading as an option.
    if (!message.to.isEmpty())
        arguments << QStringLiteral("--") << message.to;
    return arguments;
}

CMailSender::Result CMailSender::Send(const CMailMessage& message, const std::atomic<bool>* cancel)
{
    m_details.clear();
    m_client = MailClient();
    for (const MailAttachment& attachment : message.attachments)
        if (!QFileInfo(attachment.path).isFile())
            return kAttachmentMissing;
    if (m_handler.isEmpty() || !QFileInfo(m_handler).isExecutable())
        return kNoMailProgram;
    // Without a default mail program xdg-email falls back on any web browser it finds, text
    // browsers in a terminal included: nothing is handed over then.
    m_client = CMailClientDiscovery::DefaultMailClient();
    if (m_client.desktopId.isEmpty())
        return kNoMailProgram;
    QProcess handler;
    handler.setProgram(m_handler);
    handler.setArguments(Arguments(message));
    handler.start();
    QElapsedTimer waited;
    waited.start();
    bool finished = handler.waitForStarted();
    while (finished && !handler.waitForFinished(kCancelLookMilliseconds)) {
        if (handler.state() == QProcess::NotRunning)
            break;
        if ((cancel && *cancel) || waited.hasExpired(kHandOverMilliseconds))
            finished = false;
    }
    if (!finished) {
        handler.kill();
        handler.waitForFinished();
        m_details = handler.errorString();
        return kHandOverFailed;
    }
    if (handler.exitStatus() != QProcess::NormalExit || handler.exitCode() != 0) {
        m_details = QString::fromLocal8Bit(handler.readAllStandardError()).trimmed();
        return kHandOverFailed;
    }
    return kSent;
}
