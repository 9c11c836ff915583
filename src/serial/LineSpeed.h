#pragma once
// Line speeds of a terminal device in bits per second, including speeds that have no
// Bxxx constant (set through the kernel's termios2 interface), and the whole line settings
// kept so that they can be put back.
#include <array>
#include <cstddef>

namespace qr::serial {

// A device's line settings as the kernel keeps them, speeds of any value included.
struct SavedLineSettings {
    alignas(8) std::array<unsigned char, 64> bytes{};
};

// Reads fd's line settings into saved. Returns 0 or an errno.
[[nodiscard]] int saveLineSettings(int fd, SavedLineSettings& saved);
// Puts saved line settings back at once. Returns 0 or an errno.
[[nodiscard]] int restoreLineSettings(int fd, const SavedLineSettings& saved);

// Sets input and output speed of fd, keeping every other setting. Returns 0 or an errno.
[[nodiscard]] int setLineSpeed(int fd, int bitsPerSecond);

// The output speed of fd in bits per second, or -1 (errno set). On a pseudo-terminal
// master this is the speed that the slave side set.
[[nodiscard]] int lineSpeed(int fd);

}  // namespace qr::serial
