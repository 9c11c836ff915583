#pragma once
// A desktop notification through the session's notification service
// (org.freedesktop.Notifications on D-Bus), when one is running.
#include <string>

namespace qr::cli {

// Shows the text; false when there is no session bus or no notification service on it, or
// the service did not take it. Never waits longer than a few seconds.
[[nodiscard]] bool notifyDesktop(const std::string& title, const std::string& text);

}  // namespace qr::cli
