#include "cli/OutFolder.h"

#include <filesystem>
#include <system_error>

#include "cli/CliErrors.h"
#include "common/Errors.h"
#include "common/FileErrors.h"

namespace qr::cli {

void requireOutFolder(const std::string& folder, const std::string& option, bool create) {
    // An empty folder would become "/" when the file name is added: never a guess.
    if (folder.empty()) throw UsageError("'" + option + "' braucht einen Ordner");
    std::error_code error;
    const std::filesystem::path path(folder);
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) return;
    if (std::filesystem::exists(status))
        throw RefusedError(folder + " ist kein Ordner (" + option + ")");
    if (!create)
        throw RefusedError("Den Ordner " + folder + " gibt es nicht (" + option +
                           "); --mkdir legt ihn an");
    std::filesystem::create_directories(path, error);
    if (error) throw EInOutError(error.value(), folder + ": " + fileErrorText(error.value()));
}

}  // namespace qr::cli
