#pragma once
// The lines below a port's open error, assembled once for both front ends. Plain C++.
#include <string>

namespace qr {

// The device that was tried, the serial devices present now and the command that maps a
// COM number to one of them. portName is the port's formatted name ("COM3", or the device
// path used in its place, which names no COM number); openErrno is the errno of the failed
// open (0: not known).
std::string portOpenHint(const std::string& portName, const std::string& triedPath,
                         int openErrno = 0);

}  // namespace qr
