#include "logger/SavedFlights.h"

#include <dirent.h>

#include <algorithm>
#include <memory>

#include "common/WholeFile.h"

namespace qr::archive {

namespace {

bool isIgcName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() <= 4) return false;
    std::string ext(name.substr(name.size() - 4));
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".igc";
}

}  // namespace

SavedFlightIndex::SavedFlightIndex(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get()))
        if (isIgcName(entry->d_name)) names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        try {
            const std::string path = prefix + name;
            files_.emplace_back(path, bRecordSummary(readWholeFile(path, kIgcFileLimit)));
        } catch (const std::exception&) {
            // A folder, FIFO or device named *.igc, a file without read right or one larger
            // than an IGC file can be holds no flight of ours.
        }
    }
}

std::optional<std::string> SavedFlightIndex::find(const BRecordSummary& flight) const {
    if (flight.count == 0) return std::nullopt;
    for (const auto& [path, summary] : files_)
        if (summary == flight) return path;
    return std::nullopt;
}

void SavedFlightIndex::add(const std::string& path, BRecordSummary summary) {
    files_.emplace_back(path, std::move(summary));
}

}  // namespace qr::archive
