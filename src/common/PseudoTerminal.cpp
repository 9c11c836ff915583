#include "common/PseudoTerminal.h"

#include <fcntl.h>
#include <stdlib.h>

#include <stdexcept>

namespace qr {

PseudoTerminal openPseudoTerminal(bool nonBlocking) {
    PseudoTerminal pty;
    pty.master.reset(
        ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)));
    if (!pty.master) throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (::grantpt(pty.master.get()) != 0 || ::unlockpt(pty.master.get()) != 0 ||
        ::ptsname_r(pty.master.get(), name, sizeof name) != 0)
        throw std::runtime_error("cannot set up the pseudo-terminal");
    pty.slavePath = name;
    return pty;
}

}  // namespace qr
