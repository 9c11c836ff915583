#pragma once
// Which port `quendarix-cli watch` is downloading from, so that a program that finds the port
// busy can say who holds it: a small file in $XDG_RUNTIME_DIR/QuendarixReader/ named after
// the device's real path, holding the watcher's process id, there while the watcher holds
// the port.
#include <string>

namespace qr::serial {

class WatcherMark {
public:
    // Marks the device (a link is followed). A mark that cannot be written only costs the
    // hint.
    explicit WatcherMark(const std::string& devicePath);
    ~WatcherMark();
    WatcherMark(const WatcherMark&) = delete;
    WatcherMark& operator=(const WatcherMark&) = delete;

private:
    std::string file_;
};

// The hint for a busy device that a live watcher marked ("" for none), in the words of the
// program's messages: "quendarix-cli watch lädt gerade herunter …".
std::string watcherHint(const std::string& devicePath);

}  // namespace qr::serial
