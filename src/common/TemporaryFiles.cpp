#include "common/TemporaryFiles.h"

#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <set>

namespace qr {

namespace {

constexpr std::string_view kExtension = ".qrtmp";
constexpr std::size_t kRandomLength = 6;

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string randomSuffix() {
    static constexpr std::string_view kChars =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
    std::string suffix(kRandomLength, ' ');
    for (char& c : suffix) c = kChars[pick(generator)];
    return suffix;
}

bool processGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The registry of files being written. A slot is claimed (Claimed) while its path is
// written, then Live; a signal handler only reads Live slots. Slots are handed out in turn,
// so a slot released a moment ago is the last to be taken again.
enum SlotState : int { Free, Claimed, Live };
struct Slot {
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");
constexpr int kSlots = 16;
Slot slots[kSlots];
std::atomic<unsigned> nextSlot{0};

}  // namespace

std::string temporaryName(const std::string& pathPrefix) {
    return pathPrefix + std::to_string(::getpid()) + "-" + randomSuffix() + std::string(kExtension);
}

std::optional<pid_t> temporaryNameOwner(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(kExtension)) return std::nullopt;
    name.remove_suffix(kExtension.size());
    if (name.size() < kRandomLength + 3) return std::nullopt;
    for (char c : name.substr(name.size() - kRandomLength))
        if (!isLetterOrDigit(c)) return std::nullopt;
    name.remove_suffix(kRandomLength);
    if (!name.ends_with('-')) return std::nullopt;
    name.remove_suffix(1);
    std::size_t digits = 0;
    while (digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
           name[name.size() - 1 - digits] <= '9')
        ++digits;
    // The prefix ends the name's first part: at least its leading dot stays.
    if (digits == 0 || digits == name.size()) return std::nullopt;
    pid_t pid = 0;
    const char* first = name.data() + name.size() - digits;
    const auto [end, error] = std::from_chars(first, name.data() + name.size(), pid);
    if (error != std::errc() || pid <= 0) return std::nullopt;
    return pid;
}

int removeAbandonedTemporaryFiles(const std::string& folder) {
    const std::string base = folder.empty() ? "./" : folder.back() == '/' ? folder : folder + "/";
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(base.c_str()), ::closedir);
    if (!dir) return 0;
    const auto now = std::chrono::system_clock::now();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::optional<pid_t> owner = temporaryNameOwner(entry->d_name);
        if (!owner) continue;
        const std::string path = base + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        const auto changed = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(info.st_mtim.tv_sec) +
                std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
        const auto age = now - changed;
        const bool abandoned =
            age >= kAbandonedWhateverTheProcess ||
            (age >= kAbandonedAfter && *owner != ::getpid() && processGone(*owner));
        if (abandoned && ::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

void removeAbandonedTemporaryFilesOnce(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        const std::lock_guard lock(mutex);
        if (!done.insert(folder).second) return;
    }
    removeAbandonedTemporaryFiles(folder);
}

int registerLiveTemporaryFile(const std::string& path) noexcept {
    if (path.size() >= PATH_MAX) return -1;
    for (int tried = 0; tried < kSlots; ++tried) {
        const int i = static_cast<int>(nextSlot.fetch_add(1) % kSlots);
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Claimed)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state.store(Live);
        return i;
    }
    return -1;
}

void releaseLiveTemporaryFile(int slot) noexcept {
    if (slot >= 0 && slot < kSlots) slots[slot].state.store(Free);
}

void removeLiveTemporaryFiles() noexcept {
    for (Slot& slot : slots)
        if (slot.state.load() == Live) ::unlink(slot.path);
}

}  // namespace qr
