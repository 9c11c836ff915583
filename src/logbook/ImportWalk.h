#pragma once
// The files an import reads: each file given, and every *.igc file (any case) found below
// each folder given, hidden files and folders left out, in name order.
#include <optional>
#include <string>
#include <vector>

namespace qr::logbook {

// Larger files are no IGC files (a day at one fix a second is a few megabytes).
inline constexpr long long kLargestIgcFile = 64LL * 1024 * 1024;

struct FoundFile {
    std::string path;
    std::optional<std::string> error;  // why it cannot be read (a folder that cannot be
                                       // listed, a path that does not exist, a huge file)
};

std::vector<FoundFile> findIgcFiles(const std::vector<std::string>& paths);

}  // namespace qr::logbook
