/*
 * Blocks SIGTERM and SIGINT and hands them to the event loop through a signalfd; the first
 * BlockTerminationSignals call also registers RestoreTerminationSignals as the child hook of every
 * later fork, once per process.
 */
#include "platform/ProcessSignals.h"

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {
sigset_t TerminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}
} // namespace

void BlockTerminationSignals()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        ::pthread_atfork(nullptr, nullptr, RestoreTerminationSignals);
    }
    const sigset_t set = TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void RestoreTerminationSignals()
{
    const sigset_t set = TerminationSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

int TerminationSignalFd()
{
    const sigset_t set = TerminationSignals();
    return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

int ReadTerminationSignals(int fd)
{
    int last = 0;
    signalfd_siginfo info;
    // The descriptor is non-blocking, so the loop ends at the first read that finds nothing
    // pending; several signals that came together collapse to the number of the last one.
    while (::read(fd, &info, sizeof info) == ssize_t(sizeof info))
        last = int(info.ssi_signo);
    return last;
}
