#include "common/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/Errors.h"
#include "common/FileErrors.h"
#include "common/UniqueFd.h"

namespace qr {

namespace {

[[noreturn]] void throwTooLarge(std::size_t maxBytes) {
    const std::string limit = maxBytes % (1 << 20) == 0 ? std::to_string(maxBytes >> 20) + " MB"
                                                        : std::to_string(maxBytes) + " Bytes";
    throw EInOutError(EFBIG, "ist größer als " + limit);
}

}  // namespace

std::string readWholeFile(const std::string& path, std::size_t maxBytes) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file) throwFileError(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) throwFileError(errno);
    if (!S_ISREG(st.st_mode)) throw EInOutError(EINVAL, notRegularFileText(st.st_mode));
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) throwTooLarge(maxBytes);

    // The size is only a hint: a file may grow while it is read, and some report 0.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwFileError(errno);
        }
        if (n == 0) return bytes;
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) throwTooLarge(maxBytes);
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace qr
