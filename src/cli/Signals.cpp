#include "cli/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "common/TemporaryFiles.h"

namespace qr::cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t interruptible = 0;
volatile sig_atomic_t noted = 0;
int noticePipe[2] = {-1, -1};

// Only async-signal-safe calls: the handler may run on any thread, at any moment.
void onSignal(int signal) {
    const int savedErrno = errno;
    if (interruptible && noted == 0) {
        noted = signal;
        const char byte = 1;
        (void)!::write(noticePipe[1], &byte, 1);
        errno = savedErrno;
        return;
    }
    removeLiveTemporaryFiles();
    // The default action ends the program once this handler returns (the signal is blocked
    // while it runs), so the parent sees the signal as the cause.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = savedErrno;
}

}  // namespace

void installSignalHandlers() {
    if (noticePipe[0] >= 0) return;
    if (::pipe2(noticePipe, O_CLOEXEC | O_NONBLOCK) != 0) noticePipe[0] = noticePipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals) {
        // A signal ignored by whoever started us (nohup) stays ignored.
        struct sigaction before {};
        if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

InterruptibleScope::InterruptibleScope() {
    interruptible = 1;
}

InterruptibleScope::~InterruptibleScope() {
    interruptible = 0;
}

int notedSignal() {
    return noted;
}

int signalNoticeFd() {
    return noticePipe[0];
}

int exitStatusFor(int signal) {
    return 128 + signal;
}

std::string signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "Signal " + std::to_string(signal);
    }
}

}  // namespace qr::cli
