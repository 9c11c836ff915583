#pragma once
// Writing a trace of the serial line (its form: serial/TraceFormat.h). A front end opens
// the file once (QR_TRACE_SERIAL, or the command line's --trace) and hands it to the
// serial component (TCustomComPort::setTraceFile); each port opened from then on records
// its opening, closing, speed changes, line errors and every byte it writes and reads.
//
// Cost: a port without a trace checks one pointer per event. With a trace each event is
// one write(2) on the thread where it happened, with no further waiting.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/UniqueFd.h"
#include "serial/TraceFormat.h"

namespace qr::serial {

// The environment variable that names a trace file for both front ends.
inline constexpr const char* kTraceVariable = "QR_TRACE_SERIAL";

class TraceFile {
public:
    // Opens path for appending, creating it (mode 0600) when absent. Throws EInOutError
    // naming the file and why.
    explicit TraceFile(const std::string& path);
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    const std::string& path() const { return path_; }
    // 0, or the errno of the first write that failed; after it nothing more is written,
    // so the file never holds a line broken off in the middle followed by others.
    [[nodiscard]] int failure() const;

    // Writes one line of the given port, stamped with the time now. Never throws.
    void record(std::string_view portField, int bitsPerSecond, TraceEvent event,
                std::string_view data) noexcept;

private:
    std::string path_;
    UniqueFd fd_;
    mutable std::mutex mutex_;  // the time stamps follow the order of the lines
    int failure_ = 0;
};

// The trace of one open port: its file and the fields that name it.
class PortTrace {
public:
    PortTrace(std::shared_ptr<TraceFile> file, const std::string& portName);
    void record(TraceEvent event, int bitsPerSecond, std::string_view data = {}) noexcept {
        file_->record(portField_, bitsPerSecond, event, data);
    }

private:
    std::shared_ptr<TraceFile> file_;
    std::string portField_;  // "<pid> <port>"
};

// The trace file QR_TRACE_SERIAL names, or null when it is unset or empty. Throws
// EInOutError when it cannot be opened.
std::shared_ptr<TraceFile> traceFileFromEnvironment();

}  // namespace qr::serial
