#include "serial/SerialTrace.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/Errors.h"
#include "common/FileErrors.h"

namespace qr::serial {

namespace {

std::int64_t monotonicMicros() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

TraceFile::TraceFile(const std::string& path) : path_(path) {
    fd_.reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd_) {
        const int code = errno;
        throw EInOutError(
            fileLayerCode(code) ? fileLayerCode(code) : code,
            "Aufzeichnung der Leitung in " + path + " nicht möglich: " + fileErrorText(code));
    }
}

int TraceFile::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void TraceFile::record(std::string_view portField, int bitsPerSecond, TraceEvent event,
                       std::string_view data) noexcept {
    // One buffer per thread, kept between lines: no allocation once it has grown.
    thread_local std::string line;
    std::lock_guard lock(mutex_);
    if (failure_ != 0) return;
    try {
        line.clear();
        appendTraceLine(line, monotonicMicros(), portField, bitsPerSecond, event, data);
    } catch (...) {
        failure_ = ENOMEM;
        return;
    }
    for (;;) {
        const ssize_t n = ::write(fd_.get(), line.data(), line.size());
        if (n == static_cast<ssize_t>(line.size())) return;
        if (n < 0 && errno == EINTR) continue;
        // A full disk or a size limit: what is written stays, nothing follows it.
        failure_ = n < 0 ? errno : ENOSPC;
        return;
    }
}

PortTrace::PortTrace(std::shared_ptr<TraceFile> file, const std::string& portName)
    : file_(std::move(file)), portField_(traceStreamField(::getpid(), portName)) {}

std::shared_ptr<TraceFile> traceFileFromEnvironment() {
    const char* path = std::getenv(kTraceVariable);
    if (path == nullptr || *path == '\0') return nullptr;
    return std::make_shared<TraceFile>(path);
}

}  // namespace qr::serial
