#include "serial/WatcherMark.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qr::serial {

namespace {

std::string markFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/QuendarixReader/";
    return "/tmp/QuendarixReader-" + std::to_string(::getuid()) + "/";
}

// "/dev/ttyUSB0" -> "…/dev!ttyUSB0.watch": the device's real path, one name per device.
std::string markFile(const std::string& devicePath) {
    std::error_code error;
    std::string real = std::filesystem::canonical(devicePath, error).string();
    if (error) real = devicePath;
    for (char& c : real)
        if (c == '/') c = '!';
    return markFolder() + real + ".watch";
}

bool alive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

WatcherMark::WatcherMark(const std::string& devicePath) : file_(markFile(devicePath)) {
    std::error_code error;
    std::filesystem::create_directories(markFolder(), error);
    std::ofstream(file_, std::ios::trunc) << ::getpid() << '\n';
}

WatcherMark::~WatcherMark() {
    std::error_code error;
    std::filesystem::remove(file_, error);
}

std::string watcherHint(const std::string& devicePath) {
    long pid = 0;
    std::ifstream(markFile(devicePath)) >> pid;
    if (!alive(pid) || pid == ::getpid()) return {};
    return "quendarix-cli watch lädt gerade die Flüge herunter (Prozess " + std::to_string(pid) +
           "); danach ist der Port frei";
}

}  // namespace qr::serial
