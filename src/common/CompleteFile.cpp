#include "common/CompleteFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "common/FdIo.h"
#include "common/FileErrors.h"
#include "common/TemporaryFiles.h"

namespace qr {

namespace {

FileHandle openChecked(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) throwFileError(errno);
    return FileHandle(fd);
}

int renameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// What renameat2 says where the file system cannot rename without replacing.
bool renameUnsupported(int err) {
    return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP;
}

// What link says where the file system has no hard links (FAT: EPERM).
bool linkUnsupported(int err) {
    return err == EPERM || renameUnsupported(err);
}

}  // namespace

const NamingCalls& systemNamingCalls() {
    static const NamingCalls calls{renameNoReplace, ::link, ::rename};
    return calls;
}

FileHandle FileHandle::openForReading(const std::string& path) {
    return openChecked(path, O_RDONLY);
}

void FileHandle::write(std::string_view bytes) {
    if (!fd_) throwFileError(EBADF);
    if (const int err = writeAll(fd_.get(), bytes)) throwFileError(err);
}

void FileHandle::sync() {
    if (!fd_) throwFileError(EBADF);
    if (::fsync(fd_.get()) != 0) throwFileError(errno);
}

void FileHandle::close() {
    if (const int err = fd_.closeNow()) throwFileError(err);
}

TemporaryFile::TemporaryFile(const std::string& pathPrefix) {
    removeAbandonedTemporaryFilesOnce(folderOf(pathPrefix));
    // Own names instead of mkstemp: the file gets 0666 less the umask, like any new file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = temporaryName(pathPrefix);
        // Registered before it exists: a signal between the two finds nothing to remove.
        const int slot = registerLiveTemporaryFile(path);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            path_ = std::move(path);
            handle_ = FileHandle(fd);
            liveSlot_ = slot;
            return;
        }
        const int err = errno;
        releaseLiveTemporaryFile(slot);
        if (err != EEXIST) throwFileError(err);
    }
    throwFileError(EEXIST);
}

TemporaryFile::~TemporaryFile() {
    handle_ = FileHandle();
    if (!kept_) ::unlink(path_.c_str());
    releaseLiveTemporaryFile(liveSlot_);
}

void TemporaryFile::keep() noexcept {
    kept_ = true;
    releaseLiveTemporaryFile(std::exchange(liveSlot_, -1));
}

std::optional<std::string> TemporaryFile::commit(
    const std::function<std::optional<std::string>(int attempt)>& candidate) {
    // Flushed through a fresh descriptor: whatever appended to the closed file is included.
    handle_.close();
    FileHandle::openForReading(path_).sync();
    for (int attempt = 0;; ++attempt) {
        const std::optional<std::string> name = candidate(attempt);
        if (!name) return std::nullopt;
        if (nameWithoutReplacing(path_, *name)) {
            keep();
            syncDirectory(folderOf(*name));
            return name;
        }
    }
}

bool nameTaken(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT) return false;
    throwFileError(errno);
}

bool nameWithoutReplacing(const std::string& from, const std::string& to,
                          const NamingCalls& calls) {
    if (calls.renameNoReplace(from.c_str(), to.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    if (!renameUnsupported(errno)) throwFileError(errno);
    // A file system that cannot rename without replacing: a hard link never replaces either.
    if (calls.link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    if (!linkUnsupported(errno)) throwFileError(errno);
    // No hard links (FAT): the name is taken by a new empty file, which only this process
    // can have made, and the rename replaces that one.
    {
        UniqueFd placeholder(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!placeholder) {
            if (errno == EEXIST) return false;
            throwFileError(errno);
        }
    }
    if (calls.rename(from.c_str(), to.c_str()) != 0) {
        const int err = errno;
        ::unlink(to.c_str());
        throwFileError(err);
    }
    return true;
}

FolderLock::FolderLock(const std::string& folder, const std::function<void()>& waiting) {
    FileHandle dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen()) return;
    if (::flock(dir.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return;
        if (waiting) waiting();
        while (::flock(dir.fd(), LOCK_EX) != 0)
            if (errno != EINTR) return;
    }
    fd_ = std::move(dir);
}

void syncDirectory(const std::string& directory) {
    const UniqueFd dir(
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace qr
