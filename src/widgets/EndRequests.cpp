#include "widgets/EndRequests.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sorvane {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe the handler writes to: [0] read by the event loop, [1] written by the handler.
int g_pipe[2] = {-1, -1};

extern "C" void onEndSignal(int signalNumber)
{
    // Only what a handler may do: one write, with errno kept for the code it interrupted.
    const int saved = errno;
    const char number = char(signalNumber);
    (void)!::write(g_pipe[1], &number, 1);
    errno = saved;
}

} // namespace

EndRequests::EndRequests(QObject *parent) : QObject(parent)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("No pipe for the end signals: they end the program without its close");
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndRequests::readPipe);
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

EndRequests::~EndRequests()
{
    for (int number : kSignals)
        ::signal(number, SIG_DFL);
    if (g_pipe[0] >= 0) {
        delete m_notifier;
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

void EndRequests::readPipe()
{
    char numbers[16];
    ssize_t n;
    while ((n = ::read(g_pipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            emit requested(int(numbers[i]));
    }
}

} // namespace sorvane
