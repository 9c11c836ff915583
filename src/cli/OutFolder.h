#pragma once
// The folder a command writes into, named on its command line (save --out DIR).
#include <string>

namespace qr::cli {

// Returns when folder is a folder. A missing one is created with its missing parents when
// create is set (as mkdir -p does). Throws RefusedError naming the option for a missing
// folder (with the hint to --mkdir) and for a path that is no folder; EInOutError with the
// file layer's text when it cannot be created.
void requireOutFolder(const std::string& folder, const std::string& option, bool create);

}  // namespace qr::cli
