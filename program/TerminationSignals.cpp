#include "program/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>

namespace {
// [0] written by the handler, [1] read by the event loop. One pair for the process: signal
// dispositions are the process's too.
int g_pipe[2] = {-1, -1};
}  // namespace

CTerminationSignals::CTerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Quit(); });
    struct sigaction action {};
    action.sa_handler = &CTerminationSignals::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

CTerminationSignals::~CTerminationSignals()
{
    // After this nothing reads the pipe: a later signal ends the process as it would by default.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

void CTerminationSignals::OnSignal(int signal)
{
    const int saved = errno;
    const char number = static_cast<char>(signal);
    (void)!::write(g_pipe[0], &number, 1);
    errno = saved;
}

void CTerminationSignals::Quit()
{
    char buffer[16];
    while (::read(g_pipe[1], buffer, sizeof buffer) > 0) {
    }
    // Ends every event loop of the thread, the main one and any dialog's.
    QCoreApplication::exit(0);
}
