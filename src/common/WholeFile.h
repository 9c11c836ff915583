#pragma once
// Reading a whole file that a user named: only a regular file, opened without blocking and
// read only up to a size such a file can have, so that a FIFO, a device (/dev/zero) or a
// huge file ends in a clear error instead of a hang or an exhausted memory.
#include <cstddef>
#include <string>

namespace qr {

// Far more than any logger memory or file the program reads (a full logger memory is well
// under 1 MB), and still an amount the memory of a small board holds.
inline constexpr std::size_t kWholeFileLimit = std::size_t{256} << 20;

// An IGC file's lines are at most 76 characters and CR LF: 32 MB are over 400,000 lines,
// more than four days of fixes every second.
inline constexpr std::size_t kIgcFileLimit = std::size_t{32} << 20;

// The file's bytes. A link is followed; whatever it leads to must be a regular file.
// Throws EInOutError with the file layer's text when it cannot be opened or read, with
// "ist ein Ordner" / "ist keine gewöhnliche Datei (…)" for anything but a regular file, and
// with "ist größer als … MB" for a file of more than maxBytes.
std::string readWholeFile(const std::string& path, std::size_t maxBytes = kWholeFileLimit);

}  // namespace qr
