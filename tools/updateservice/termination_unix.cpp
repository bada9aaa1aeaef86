/*
 * Turns SIGTERM and SIGINT into a quit of the Qt event loop. The handler writes one byte into a
 * socket pair, and a notifier on the other end calls QCoreApplication::quit from inside the loop.
 */
#include "termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace Kelmora {

namespace {

int gWakeUp[2] = { -1, -1 };

// Only async-signal-safe calls here: the event loop does the rest.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gWakeUp[0], &byte, 1);
}

} // namespace

void quitOnTermination(QCoreApplication &app)
{
    // If no socket pair can be made, no handler is installed, so both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gWakeUp) != 0)
        return;
    auto *notifier = new QSocketNotifier(gWakeUp[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace Kelmora
