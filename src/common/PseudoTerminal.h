#pragma once
// The one opener of a pseudo-terminal: the logger simulator, the tests and the benchmarks
// hold the master side and hand the slave's path to whoever plays the program's end.
#include <string>

#include "common/UniqueFd.h"

namespace qr {

struct PseudoTerminal {
    UniqueFd master;
    std::string slavePath;
};

// A new pseudo-terminal, granted and unlocked, opened read-write, close-on-exec and never
// as the controlling terminal; non-blocking on request. Throws std::runtime_error ("no
// pseudo-terminal", or "cannot set up the pseudo-terminal" when the master came but the
// slave cannot be reached) and leaves no descriptor behind.
[[nodiscard]] PseudoTerminal openPseudoTerminal(bool nonBlocking);

}  // namespace qr
