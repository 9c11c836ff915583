#pragma once
// A pipe whose two ends close themselves, for tests that talk to a child process.
#include <unistd.h>

#include "common/UniqueFd.h"

namespace qr::test {

struct Pipe {
    UniqueFd readEnd;
    UniqueFd writeEnd;
};

// Both ends, or neither when pipe2(2) failed (flags as for pipe2: O_CLOEXEC...).
[[nodiscard]] inline Pipe openPipe(int flags = 0) {
    int ends[2];
    if (::pipe2(ends, flags) != 0) return {};
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

}  // namespace qr::test
