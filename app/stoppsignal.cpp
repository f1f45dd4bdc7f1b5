/*
 * Carries a stop request out of signal context through a pipe: the handler writes the signal's
 * number into one end, a QSocketNotifier watches the other, and the event loop then calls lies(),
 * which emits empfangen(). Outside Unix the class does nothing.
 */
#include "app/stoppsignal.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace warmex {

#ifdef Q_OS_UNIX

namespace {

int rohr[2] = {-1, -1};

// Only what is safe in a signal handler: one write of the signal's number.
void handler(int signal)
{
    const unsigned char nr = static_cast<unsigned char>(signal);
    const int alt = errno;
    (void)!::write(rohr[1], &nr, 1);
    errno = alt;
}

}  // namespace

StoppSignal::StoppSignal(QObject* parent) : QObject(parent)
{
    // The pipe outlives the object, so a later one reuses it. If none can be made, no handler is
    // installed.
    if (rohr[0] < 0 && ::pipe2(rohr, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notiz = std::make_unique<QSocketNotifier>(rohr[0], QSocketNotifier::Read);
    connect(m_notiz.get(), &QSocketNotifier::activated, this, &StoppSignal::lies);
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int nr : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(nr, &sa, nullptr);
}

StoppSignal::~StoppSignal()
{
    for (const int nr : {SIGTERM, SIGINT, SIGHUP})
        ::signal(nr, SIG_DFL);
}

void StoppSignal::lies()
{
    unsigned char nr = 0;
    // The read end does not block, so the loop ends at an empty pipe instead of holding up the
    // event loop.
    while (::read(rohr[0], &nr, 1) == 1)
        Q_EMIT empfangen(nr == SIGINT   ? QStringLiteral("SIGINT")
                         : nr == SIGHUP ? QStringLiteral("SIGHUP")
                                        : QStringLiteral("SIGTERM"));
}

#else

// Elsewhere the console's Ctrl+C ends the program as before.
StoppSignal::StoppSignal(QObject* parent) : QObject(parent) {}
StoppSignal::~StoppSignal() = default;
void StoppSignal::lies() {}

#endif

}  // namespace warmex
