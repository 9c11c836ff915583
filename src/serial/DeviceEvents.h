#pragma once
// Where a serial device comes and goes. The system's device database tells it (a libudev
// monitor of the tty devices); where no device manager runs (a container, a pseudo-terminal
// behind a link) the folder that holds the device's path tells it (inotify). Either only
// wakes the watcher: whether the device is there is read from the file system.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qr::serial {

enum class DeviceChange { Added, Removed };

class DeviceEvents {
public:
    virtual ~DeviceEvents() = default;
    // The changes of the watched device seen within the timeout, in order; none when it
    // passed without one.
    virtual std::vector<DeviceChange> wait(std::chrono::milliseconds timeout) = 0;
};

// Add and remove events of the tty device whose node or any of whose links (by-id) is path.
// Throws std::runtime_error when the device database cannot be listened to.
std::unique_ptr<DeviceEvents> udevDeviceEvents(const std::string& path);

// Creation, removal and renaming of path's name in its folder. Throws std::runtime_error
// when the folder cannot be watched.
std::unique_ptr<DeviceEvents> folderDeviceEvents(const std::string& path);

// Whether the device is there now (a link is followed).
bool devicePresent(const std::string& path);

}  // namespace qr::serial
