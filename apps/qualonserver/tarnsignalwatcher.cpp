/*
 * Carries a termination signal from the process handler into the event loop. handleSignal() writes
 * the signal number as one byte to signalSockets[0]; the notifier on signalSockets[1] calls
 * readSignal(), which emits it as terminationRequested(). The pair is process-wide and also marks
 * that a watcher exists.
 */
#include "apps/qualonserver/tarnsignalwatcher.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalSockets[2] = {-1, -1};

void handleSignal(int number)
{
    const char byte = char(number);
    // Nothing but a write is safe here; a full socket only loses a repeated request.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}
} // namespace

TarnSignalWatcher::TarnSignalWatcher(QObject* parent) : QObject(parent)
{
    // A second watcher leaves here without a notifier, so isWatching() is false and its destructor
    // touches nothing.
    if (signalSockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0)
        return;
    _notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &TarnSignalWatcher::readSignal);
    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

TarnSignalWatcher::~TarnSignalWatcher()
{
    if (!_notifier)
        return;
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    // The handlers are reset by now, so none writes to a closed descriptor.
    delete _notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void TarnSignalWatcher::readSignal()
{
    char byte = 0;
    if (::read(signalSockets[1], &byte, 1) == 1)
        emit terminationRequested(int(byte));
}
