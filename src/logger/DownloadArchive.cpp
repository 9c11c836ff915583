#include "logger/DownloadArchive.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <tuple>

#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "common/FileErrors.h"

namespace qr::archive {

namespace {

constexpr std::string_view kExtension = ".qvd";
constexpr std::string_view kCutExtension = ".cut.qvd";
constexpr std::string_view kFailedExtension = ".failed.qvd";
constexpr int kMaxAttempts = 1000;
constexpr std::size_t kStampLength = 17;  // "YYYY-MM-DD_HHMMSS"
constexpr int kSequenceDigits = 6;        // at least; more when the number needs them

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string_view extensionOf(Kind kind) {
    switch (kind) {
        case Kind::Cut:
            return kCutExtension;
        case Kind::Failed:
            return kFailedExtension;
        case Kind::Complete:
            break;
    }
    return kExtension;
}

// mkdir -p for the folder's missing parts.
void makeFolder(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) throwFileError(errno);
    }
}

using DirHandle = std::unique_ptr<DIR, int (*)(DIR*)>;

// The folder's entries; none when it does not exist. Throws the file error otherwise.
DirHandle openFolder(const std::string& folder) {
    DirHandle dir(::opendir(folder.c_str()), ::closedir);
    if (!dir && errno != ENOENT) throwFileError(errno);
    return dir;
}

// The highest running number of the folder's names (0 when there is none).
std::uint64_t highestSequence(const std::string& folder) {
    std::uint64_t highest = 0;
    const DirHandle dir = openFolder(folder);
    if (!dir) return 0;
    while (const dirent* entry = ::readdir(dir.get()))
        if (const auto key = parseFileName(entry->d_name))
            highest = std::max(highest, key->sequence);
    return highest;
}

std::string withoutFinalSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// What is wrong with a folder that stat() cannot reach: the first part of its path that
// is not a folder, or the loop.
std::string unreachableFolderProblem(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        struct stat info {};
        if (::stat(part.c_str(), &info) != 0) {
            if (errno == ELOOP) return part + ": Schleife symbolischer Links";
            if (errno == EACCES) return "kein Zugriff auf " + folderOf(part);
            if (errno != ENOENT) return {};
            const std::string parent = withoutFinalSlash(folderOf(part));
            if (::access(parent.c_str(), W_OK | X_OK) != 0)
                return "keine Schreibrechte für " + parent;
            return {};
        }
        if (!S_ISDIR(info.st_mode)) return part + " ist eine Datei, kein Ordner";
        if (slash == std::string::npos) return {};
    }
}

}  // namespace

Stamp localStampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string folderFor(std::string_view xdgDataHome, std::string_view home) {
    std::string base;
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/') {
        base = std::string(xdgDataHome);
    } else {
        base = std::string(home) + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/QuendarixReader/downloads/";
}

std::string defaultFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    return folderFor(data ? data : "", home ? home : "");
}

std::string fileName(const Stamp& stamp, std::uint64_t sequence, Kind kind) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d%02d%02d_%0*llu", stamp.year, stamp.month,
                  stamp.day, stamp.hour, stamp.minute, stamp.second, kSequenceDigits,
                  static_cast<unsigned long long>(sequence));
    return text + std::string(extensionOf(kind));
}

bool NameKey::operator<(const NameKey& other) const {
    return std::tie(sequence, stamp, number) < std::tie(other.sequence, other.stamp, other.number);
}

std::optional<NameKey> parseFileName(std::string_view name) {
    NameKey key;
    bool found = false;
    for (const Kind kind : {Kind::Cut, Kind::Failed, Kind::Complete}) {
        const std::string_view extension = extensionOf(kind);
        if (name.size() > extension.size() && name.ends_with(extension)) {
            key.kind = kind;
            name.remove_suffix(extension.size());
            found = true;
            break;
        }
    }
    if (!found || name.size() < kStampLength) return std::nullopt;
    const std::string_view stamp = name.substr(0, kStampLength);
    if (!allDigits(stamp.substr(0, 4)) || stamp[4] != '-' || !allDigits(stamp.substr(5, 2)) ||
        stamp[7] != '-' || !allDigits(stamp.substr(8, 2)) || stamp[10] != '_' ||
        !allDigits(stamp.substr(11, 6)))
        return std::nullopt;
    key.stamp = std::string(stamp);
    const std::string_view rest = name.substr(kStampLength);
    if (rest.empty()) return key;
    const std::string_view digits = rest.substr(1);
    if (!allDigits(digits)) return std::nullopt;
    if (rest.front() == '_') {
        // The running number: at least six digits, never 0.
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), key.sequence);
        if (error != std::errc() || digits.size() < kSequenceDigits || key.sequence == 0)
            return std::nullopt;
        return key;
    }
    // An old name taken twice in one second: "-2", "-3", ...
    if (rest.front() != '-' || digits.size() > 4) return std::nullopt;
    key.number = std::atoi(std::string(digits).c_str());
    if (key.number < 2) return std::nullopt;
    return key;
}

std::string keep(const std::string& folder, std::string_view bytes, const Stamp& stamp, Kind kind) {
    try {
        makeFolder(folder);
        const std::uint64_t next = highestSequence(folder) + 1;
        TemporaryFile temp(folder + "." + fileName(stamp, next, kind) + ".");
        temp.handle().write(bytes);
        // A rival that took the number meanwhile: the next one.
        const std::optional<std::string> path = temp.commit([&](int attempt) {
            return attempt < kMaxAttempts
                       ? std::optional(folder +
                                       fileName(stamp, next + static_cast<unsigned>(attempt), kind))
                       : std::nullopt;
        });
        if (!path) throwFileError(EEXIST);
        return *path;
    } catch (const EInOutError& e) {
        const std::string problem = folderProblem(folder);
        if (problem.empty()) throw;
        throw EInOutError(e.code(), std::string(e.what()) + " (" + problem + ")");
    }
}

std::vector<std::string> completeNewestFirst(const std::string& folder) {
    std::vector<std::pair<NameKey, std::string>> found;
    const DirHandle dir = openFolder(folder);
    if (!dir) return {};
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::optional<NameKey> key = parseFileName(entry->d_name);
        if (key && key->kind == Kind::Complete) found.emplace_back(*key, entry->d_name);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return b.first < a.first; });
    std::vector<std::string> paths;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const auto& [key, name] : found) paths.push_back(prefix + name);
    return paths;
}

std::string folderProblem(const std::string& folder) {
    const std::string path = withoutFinalSlash(folder);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return unreachableFolderProblem(path);
    if (!S_ISDIR(info.st_mode)) return path + " ist eine Datei, kein Ordner";
    struct statvfs system {};
    if (::statvfs(path.c_str(), &system) == 0) {
        if (system.f_flag & ST_RDONLY) return "das Dateisystem ist schreibgeschützt eingehängt";
        if (system.f_bavail == 0) return "kein freier Speicherplatz";
    }
    if (::access(path.c_str(), W_OK | X_OK) != 0) return "keine Schreibrechte für " + path;
    return {};
}

}  // namespace qr::archive
