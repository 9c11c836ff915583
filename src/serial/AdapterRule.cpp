#include "serial/AdapterRule.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "common/FileErrors.h"
#include "common/WholeFile.h"
#include "serial/UdevEnumeration.h"

extern char** environ;

namespace qr {

namespace {

constexpr const char* kWithoutRule =
    "; Zugriff sonst über die Gruppe dialout: sudo adduser $USER dialout, dann neu anmelden";

bool isHexId(const std::string& id) {
    return id.size() == 4 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return std::isxdigit(c) && !std::isupper(c);
           });
}

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters a rule compares literally (no glob, no quote, no escape) and that are safe in
// a file name.
bool isPlainSerial(const std::string& serial) {
    return std::all_of(serial.begin(), serial.end(), [](char c) {
        return isAsciiAlnum(c) || std::strchr("._:+-", c) != nullptr;
    });
}

// A maker's factory default rather than a number of this unit: "0001", "00000000".
bool isSharedSerial(const std::string& serial) {
    if (serial.size() < 4) return true;
    return std::count(serial.begin(), serial.end(), '0') + 1 >=
           static_cast<std::ptrdiff_t>(serial.size());
}

// The device's words for the comment line: control characters would end the comment and
// start a rule of their own.
std::string commentText(const std::string& text) {
    std::string safe;
    for (char c : text) safe += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    return safe;
}

bool isShellPlain(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return isAsciiAlnum(c) || std::strchr("/._:+-@%=,", c) != nullptr;
    });
}

std::string shellQuoted(const std::string& text) {
    if (isShellPlain(text)) return text;
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string commandText(const std::vector<std::string>& arguments) {
    std::string text = "udevadm";
    for (const std::string& a : arguments) text += " " + a;
    return text;
}

void runUdevadm(const std::vector<std::string>& arguments) {
    std::vector<std::string> store{"udevadm"};
    store.insert(store.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int err = ::posix_spawnp(&pid, "udevadm", nullptr, nullptr, argv.data(), environ))
        throw std::runtime_error(commandText(arguments) + ": " + std::strerror(err));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(commandText(arguments) + ": " + std::strerror(errno));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(
            commandText(arguments) + " ist fehlgeschlagen (Status " +
            std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")");
}

std::string existingText(const std::string& path) {
    try {
        return readWholeFile(path);
    } catch (const EInOutError&) {
        return {};
    }
}

}  // namespace

AdapterRule adapterRule(const SerialDevice& device, const std::string& devicePath) {
    if (device.usbVendorId.empty() || device.usbProductId.empty())
        throw AdapterRuleRefused(devicePath +
                                 " ist kein USB-Gerät: eine Regel für genau dieses Gerät ist "
                                 "nicht möglich" +
                                 kWithoutRule);
    if (!isHexId(device.usbVendorId) || !isHexId(device.usbProductId))
        throw AdapterRuleRefused("Unerwartete USB-Kennung " + device.usbVendorId + ":" +
                                 device.usbProductId + " von " + devicePath + kWithoutRule);
    const std::string& serial = device.usbSerial;
    if (serial.empty())
        throw AdapterRuleRefused(devicePath +
                                 " hat keine USB-Seriennummer: eine Regel nur für diesen Adapter "
                                 "ist nicht möglich" +
                                 kWithoutRule);
    if (!isPlainSerial(serial))
        throw AdapterRuleRefused("Die Seriennummer von " + devicePath +
                                 " enthält Zeichen, die eine udev-Regel nicht sicher vergleichen "
                                 "kann (erlaubt: Buchstaben, Ziffern und ._:+-)" +
                                 kWithoutRule);
    if (isSharedSerial(serial))
        throw AdapterRuleRefused("Die Seriennummer \"" + serial + "\" von " + devicePath +
                                 " tragen viele Adapter dieser Art: eine Regel dafür gälte für "
                                 "jeden von ihnen" +
                                 kWithoutRule);
    const std::string description = commentText(device.description());
    AdapterRule rule;
    rule.fileName = "70-quendarix-" + serial + ".rules";
    rule.text = "# The USB serial adapter " + device.usbVendorId + ":" + device.usbProductId +
                " with the serial number " + serial +
                (description.empty() ? "" : " (" + description + ")") +
                ",\n"
                "# for the user logged in at this computer, without the group dialout;\n"
                "# ModemManager leaves it alone. Written by \"quendarix-cli ports "
                "--install-rule\";\n"
                "# delete this file to withdraw it.\n"
                "SUBSYSTEM==\"tty\", SUBSYSTEMS==\"usb\", ATTRS{idVendor}==\"" +
                device.usbVendorId + "\", ATTRS{idProduct}==\"" + device.usbProductId +
                "\", ATTRS{serial}==\"" + serial +
                "\", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n";
    return rule;
}

std::string installRuleCommand(const std::string& devicePath) {
    return "sudo quendarix-cli ports --install-rule " + shellQuoted(devicePath);
}

std::string installRuleAdvice(const std::string& devicePath,
                              const std::vector<SerialDevice>& devices) {
    const SerialDevice* device = deviceNamedBy(devices, devicePath);
    if (!device) return {};
    try {
        adapterRule(*device, devicePath);
    } catch (const AdapterRuleRefused&) {
        return {};
    }
    return "a udev rule gives this adapter to the user logged in at this computer: " +
           installRuleCommand(devicePath);
}

std::string installRuleAdviceForPresentDevices(const std::string& devicePath) {
    return installRuleAdvice(devicePath, enumerateSerialDevices());
}

RuleSystem hostRuleSystem() {
    return {"/etc/udev/rules.d", ::geteuid() == 0, runUdevadm};
}

RuleChange installAdapterRule(const AdapterRule& rule, const std::string& deviceNode,
                              const RuleSystem& system) {
    const std::string path = system.folder + "/" + rule.fileName;
    const std::string before = existingText(path);
    RuleChange change = RuleChange::Unchanged;
    if (before != rule.text) {
        change = nameTaken(path) ? RuleChange::Replaced : RuleChange::Added;
        // A hidden name that does not end in ".rules": udev never reads the half-written file.
        TemporaryFile file(system.folder + "/." + rule.fileName + ".");
        if (::fchmod(file.handle().fd(), 0644) != 0) throwFileError(errno);
        file.handle().write(rule.text);
        file.handle().close();
        FileHandle::openForReading(file.path()).sync();
        if (::rename(file.path().c_str(), path.c_str()) != 0) throwFileError(errno);
        file.keep();
        syncDirectory(system.folder);
    }
    system.udevadm({"control", "--reload"});
    system.udevadm({"trigger", "--settle", "--action=change", deviceNode});
    return change;
}

}  // namespace qr
