#include "logbook/ImportWalk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/FileErrors.h"

namespace qr::logbook {

namespace {

bool isIgcName(const std::string& name) {
    if (name.size() <= 4 || name.front() == '.') return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".igc";
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

void addFile(const std::string& path, const struct stat& info, std::vector<FoundFile>& found) {
    if (info.st_size > kLargestIgcFile)
        found.push_back({path, "zu groß für eine IGC-Datei"});
    else
        found.push_back({path, std::nullopt});
}

void walk(const std::string& folder, std::vector<FoundFile>& found, int depth) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        found.push_back({folder, "Ordner nicht lesbar: " + fileErrorText(errno)});
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (!name.empty() && name.front() != '.') names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = joined(folder, name);
        struct stat info {};
        // Links are followed to files; folders are walked only as themselves, so that a link
        // cannot lead the walk in a circle.
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            if (depth < 64) walk(path, found, depth + 1);
            continue;
        }
        if (!isIgcName(name)) continue;
        if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
            found.push_back({path, fileErrorText(errno)});
            continue;
        }
        if (S_ISREG(info.st_mode)) addFile(path, info, found);
    }
}

}  // namespace

std::vector<FoundFile> findIgcFiles(const std::vector<std::string>& paths) {
    std::vector<FoundFile> found;
    for (const std::string& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            found.push_back({path, fileErrorText(errno)});
        } else if (S_ISDIR(info.st_mode)) {
            walk(path, found, 0);
        } else if (S_ISREG(info.st_mode)) {
            addFile(path, info, found);
        } else {
            found.push_back({path, "keine Datei"});
        }
    }
    return found;
}

}  // namespace qr::logbook
