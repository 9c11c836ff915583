#include "common/NewFile.h"

#include <cerrno>

#include "common/CompleteFile.h"
#include "common/Errors.h"

namespace qr {

void writeNewFile(const std::string& path, std::string_view bytes) {
    const std::string folder = folderOf(path);
    TemporaryFile file(folder + '.' + path.substr(folder.size()) + '-');
    file.handle().write(bytes);
    const auto written = file.commit([&](int attempt) {
        return attempt == 0 ? std::optional<std::string>(path) : std::nullopt;
    });
    if (!written) throw EInOutError(EEXIST, "Die Datei " + path + " existiert bereits.");
}

}  // namespace qr
