#pragma once
// The udev rule that lets the user logged in at this computer open one USB serial adapter
// without the group dialout. It is keyed on the adapter's maker and product ID and its own
// serial number, so it never covers another adapter of the same kind, and it keeps
// ModemManager off the adapter. The rule is plain text; writing it and telling udev go
// through a RuleSystem, so tests use a folder of their own and no udevadm.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "serial/PortDiscovery.h"

namespace qr {

// A device for which no rule of its own can be written; the text says why and what else
// helps.
class AdapterRuleRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AdapterRule {
    std::string fileName;  // "70-quendarix-A1B2C3.rules"
    std::string text;      // comment lines, then the one rule line
};

// The rule for a device present (devicePath: the path the user named it by, for messages).
// Throws AdapterRuleRefused for a device that is no USB device, has no serial number, or
// has one that a rule cannot compare safely (characters outside letters, digits and
// "._:+-") or that many adapters share (a factory default such as "0001").
AdapterRule adapterRule(const SerialDevice& device, const std::string& devicePath);

// "sudo quendarix-cli ports --install-rule /dev/ttyUSB0", the path quoted for a shell
// where it needs it.
std::string installRuleCommand(const std::string& devicePath);

// What to tell a user who may not open devicePath: the command that writes the rule, when
// the device is present and a rule can be written for it; "" otherwise.
std::string installRuleAdvice(const std::string& devicePath,
                              const std::vector<SerialDevice>& devices);
// The same over the devices present now; the front ends install it as the serial port's
// access advice (setAccessAdvice).
std::string installRuleAdviceForPresentDevices(const std::string& devicePath);

// Where rules live and how udev is told.
struct RuleSystem {
    std::string folder;       // "/etc/udev/rules.d"
    bool privileged = false;  // whether this process may write there and tell udev (root)
    // Runs udevadm with these arguments; throws a std::runtime_error naming the failure.
    std::function<void(const std::vector<std::string>& arguments)> udevadm;
};

// The system's own: /etc/udev/rules.d, root or not, the udevadm of the PATH.
RuleSystem hostRuleSystem();

enum class RuleChange { Added, Replaced, Unchanged };

// Writes the rule into the folder (complete or absent, mode 0644; an older file of the same
// name is replaced, an equal one left alone), then has udev reload its rules and replay the
// device's events and waits until they are handled, so the rule holds at once. A failure to
// write throws EInOutError, a failure of udevadm its std::runtime_error.
RuleChange installAdapterRule(const AdapterRule& rule, const std::string& deviceNode,
                              const RuleSystem& system);

}  // namespace qr
