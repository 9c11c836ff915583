#pragma once
// SIGINT, SIGTERM and SIGHUP on the command line. Outside a download one of them ends the
// program as it would have ended it, after removing the temporary files it was writing.
// While a download runs (an InterruptibleScope lasts) the first one is only noted, and the
// download ends on its own: it closes the port, keeps what came and exits 128 + signal. A
// second one ends the program at once all the same.
#include <string>

namespace qr::cli {

// Installs the handlers (once, before the first file or port is opened).
void installSignalHandlers();

// While it lasts, a signal is noted instead of ending the program.
class InterruptibleScope {
public:
    InterruptibleScope();
    ~InterruptibleScope();
    InterruptibleScope(const InterruptibleScope&) = delete;
    InterruptibleScope& operator=(const InterruptibleScope&) = delete;
};

// The signal noted (0 for none). Readable without blocking at any time.
int notedSignal();
// Becomes readable when a signal is noted (for an event loop to watch); -1 before
// installSignalHandlers.
int signalNoticeFd();

// The exit status after a signal: 128 + its number (SIGINT 130, SIGTERM 143, SIGHUP 129).
int exitStatusFor(int signal);
// "SIGINT", "SIGTERM", "SIGHUP", or "Signal n".
std::string signalName(int signal);

}  // namespace qr::cli
