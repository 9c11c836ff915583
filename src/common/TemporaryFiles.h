#pragma once
// The program's temporary files: their names, which say whose they are
// ("<prefix><pid>-<six random characters>.qrtmp"), the removal of those a killed process
// left behind, and the removal of this process's own at a signal that ends it.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qr {

// A fresh temporary name for this process: pathPrefix, the process id, '-', six random
// letters or digits, ".qrtmp".
std::string temporaryName(const std::string& pathPrefix);

// The process that made a temporary name (a file name without folder); nothing for a name
// that is not one of ours: hidden, ending in "<pid>-<six letters or digits>.qrtmp".
[[nodiscard]] std::optional<pid_t> temporaryNameOwner(std::string_view name);

// A temporary file is left behind when it is ours by its name, a regular file of this
// user, and either its process is gone and it has not changed for a minute, or it has not
// changed for an hour (a process of another machine sharing the folder, or a reused id).
inline constexpr std::chrono::seconds kAbandonedAfter{60};
inline constexpr std::chrono::seconds kAbandonedWhateverTheProcess{3600};

// Removes the temporary files left behind in folder and returns how many; a folder that
// cannot be read is passed over.
int removeAbandonedTemporaryFiles(const std::string& folder);

// As above, but only the first time this process writes into the folder.
void removeAbandonedTemporaryFilesOnce(const std::string& folder);

// The files this process is writing, for removal at a signal. register gives a slot, or -1
// when the path is too long or every slot is taken (the file is then only removed as left
// behind by the next run).
[[nodiscard]] int registerLiveTemporaryFile(const std::string& path) noexcept;
void releaseLiveTemporaryFile(int slot) noexcept;

// Removes every registered file. Async-signal-safe: for a handler that ends the process.
void removeLiveTemporaryFiles() noexcept;

}  // namespace qr
