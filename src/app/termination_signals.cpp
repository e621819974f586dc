/*
 * Blocks and unblocks one fixed set of signals in the calling thread's mask. A thread started
 * between the two calls inherits the blocked mask and keeps it, since releaseTerminationSignals
 * changes only the thread that calls it.
 */
#include "app/termination_signals.h"

#include <pthread.h>
#include <signal.h>

namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kTerminationSignals)
        sigaddset(&set, signal);
    return set;
}

} // namespace

void holdTerminationSignals()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void releaseTerminationSignals()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

const char* terminationSignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal";
    }
}
