#include "session/PortOpenHint.h"

#include "serial/PortDiscovery.h"
#include "serial/UdevEnumeration.h"

namespace qr {

std::string portOpenHint(const std::string& portName, const std::string& triedPath, int openErrno) {
    const bool isPath = !portName.empty() && portName.front() == '/';
    return openFailureHint(isPath ? std::string() : portName, triedPath, enumerateSerialDevices(),
                           openErrno);
}

}  // namespace qr
