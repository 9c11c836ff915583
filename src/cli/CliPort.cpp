#include "cli/CliPort.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <set>

#include "cli/CliErrors.h"
#include "cli/Options.h"
#include "common/UniqueFd.h"
#include "serial/PortDiscovery.h"
#include "serial/PortNames.h"
#include "session/PortOpenHint.h"
#include "settings/PortTable.h"
#include "settings/SettingsSchema.h"
#include "settings/SettingsStore.h"

namespace qr::cli {

namespace {

// A number of [Zelmor] as the window reads it: its default when missing, kept in its range.
int storedNumber(CliContext& context, const zelmor::Value& value) {
    return zelmor::inRange(value,
                           context.settings().readInteger(QString::fromLatin1(schema::kZelmorGroup),
                                                          QString::fromLatin1(value.name),
                                                          zelmor::defaultNumber(value)));
}

// The device numbers of the terminal the user works in: the controlling terminal (/dev/tty
// stands for it; TIOCGDEV tells which device that is) and any terminal on the standard
// streams. The line settings of the logger's port are no settings for that terminal.
std::set<dev_t> userTerminals() {
    std::set<dev_t> terminals{makedev(5, 0)};  // /dev/tty itself
    const UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    unsigned int controlling = 0;
    if (tty && ::ioctl(tty.get(), TIOCGDEV, &controlling) == 0)
        terminals.insert(static_cast<dev_t>(controlling));
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat st {};
        if (::isatty(fd) && ::fstat(fd, &st) == 0) terminals.insert(st.st_rdev);
    }
    return terminals;
}

// Refuses a device that is the user's own terminal, by device number, whatever its name
// (/dev/tty, /dev/pts/3, /dev/stdin, a link). A path that names nothing is left to the open.
void refuseUserTerminal(const std::string& device) {
    struct stat st {};
    if (device.empty() || ::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return;
    if (userTerminals().count(st.st_rdev))
        throw RefusedError("Der Port " + device +
                           " ist das Terminal dieser Sitzung, nicht der Quendarix");
}

}  // namespace

std::string PortChoice::comName() const {
    return path.empty() ? qr::comName(number) : std::string();
}

std::string PortChoice::device() const {
    return path.empty() ? resolveDevicePath(qr::comName(number), resolver) : path;
}

PortChoice portChoice(CliContext& context) {
    PortChoice choice;
    const std::optional<std::string>& config = context.options().config;
    choice.resolver = portsTableResolver(config ? QString::fromLocal8Bit(*config) : QString());
    if (const auto& given = context.options().port) {
        if (!given->empty() && given->front() == '/') {
            choice.path = *given;
            choice.resolver = [path = *given](const std::string&) { return path; };
        } else {
            const std::optional<int> number = parseComNumber(*given);
            if (!number)
                throw UsageError("Ungültiger Port '" + *given +
                                 "' (COM1 bis COM20, oder ein Gerätepfad wie /dev/ttyUSB0)");
            choice.number = *number;
        }
    } else {
        choice.number = storedNumber(context, zelmor::kComPort);
    }
    refuseUserTerminal(choice.device());
    return choice;
}

int speedChoice(CliContext& context) {
    if (context.options().speedIndex) return *context.options().speedIndex;
    return storedNumber(context, zelmor::kComSpeed);
}

void throwOpenFailure(const PortChoice& port, const EComPortError& error) {
    // The component's own texts are English, as the window shows them; here they are told
    // in the command line's German where the cause is known.
    const int code = error.openErrno();
    const std::string text =
        code != 0 ? openFailureText(port.comName(), port.device(), code) : error.what();
    throw LoggerError(text + "\n" + portOpenHint(port.comName(), port.device(), code));
}

}  // namespace qr::cli
