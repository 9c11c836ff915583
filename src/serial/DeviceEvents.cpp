#include "serial/DeviceEvents.h"

#include <libudev.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "common/UniqueFd.h"
#include "serial/UdevPtr.h"

namespace qr::serial {

namespace {

// Waits for fd to become readable: false when the timeout passed (or a signal came).
[[nodiscard]] bool readable(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0 && (p.revents & POLLIN);
}

class UdevEvents : public DeviceEvents {
public:
    explicit UdevEvents(std::string path) : path_(std::move(path)) {
        context_.reset(udev_new());
        if (context_) monitor_.reset(udev_monitor_new_from_netlink(context_.get(), "udev"));
        if (!monitor_ ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "tty", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor_.get()) < 0)
            throw std::runtime_error("Die Gerätedatenbank (udev) meldet keine Geräte: " +
                                     std::string(std::strerror(errno)));
    }

    std::vector<DeviceChange> wait(std::chrono::milliseconds timeout) override {
        std::vector<DeviceChange> changes;
        const int fd = udev_monitor_get_fd(monitor_.get());
        if (!readable(fd, timeout)) return changes;
        while (readable(fd, std::chrono::milliseconds(0))) {
            const UdevPtr<udev_device> device(udev_monitor_receive_device(monitor_.get()));
            if (!device || !names(device.get())) continue;
            const char* action = udev_device_get_action(device.get());
            if (!action) continue;
            if (std::strcmp(action, "add") == 0) changes.push_back(DeviceChange::Added);
            if (std::strcmp(action, "remove") == 0) changes.push_back(DeviceChange::Removed);
        }
        return changes;
    }

private:
    // Whether the event's device is the watched one: its node or one of its links.
    bool names(udev_device* device) const {
        const char* node = udev_device_get_devnode(device);
        if (node && path_ == node) return true;
        for (udev_list_entry* link = udev_device_get_devlinks_list_entry(device); link;
             link = udev_list_entry_get_next(link))
            if (path_ == udev_list_entry_get_name(link)) return true;
        return false;
    }

    std::string path_;
    UdevPtr<udev> context_;
    UdevPtr<udev_monitor> monitor_;
};

class FolderEvents : public DeviceEvents {
public:
    explicit FolderEvents(const std::string& path)
        : name_(std::filesystem::path(path).filename().string()),
          fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (!fd_ || ::inotify_add_watch(fd_.get(), folder.empty() ? "." : folder.c_str(),
                                        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0)
            throw std::runtime_error("Der Ordner " + folder +
                                     " kann nicht beobachtet werden: " + std::strerror(errno));
    }

    std::vector<DeviceChange> wait(std::chrono::milliseconds timeout) override {
        std::vector<DeviceChange> changes;
        if (!readable(fd_.get(), timeout)) return changes;
        alignas(inotify_event) char buffer[16 * 1024];
        ssize_t got;
        while ((got = ::read(fd_.get(), buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || name_ != event->name) continue;
                changes.push_back(event->mask & (IN_CREATE | IN_MOVED_TO) ? DeviceChange::Added
                                                                          : DeviceChange::Removed);
            }
        }
        return changes;
    }

private:
    std::string name_;
    UniqueFd fd_;
};

}  // namespace

std::unique_ptr<DeviceEvents> udevDeviceEvents(const std::string& path) {
    return std::make_unique<UdevEvents>(path);
}

std::unique_ptr<DeviceEvents> folderDeviceEvents(const std::string& path) {
    return std::make_unique<FolderEvents>(path);
}

bool devicePresent(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

}  // namespace qr::serial
