#pragma once
// Standard output through a buffer that keeps the errno of the first write that failed, so
// that results that never arrived (a full disk, /dev/full) end with the file status and say
// why, instead of ending as success.
#include <streambuf>

namespace qr::cli {

class StandardOutput : public std::streambuf {
public:
    explicit StandardOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    ~StandardOutput() override { sync(); }
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // The errno of the first write that failed, or 0. After a failure nothing more is written.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    [[nodiscard]] bool drain();

    int fd_;
    int error_ = 0;
    char buffer_[8192];
};

}  // namespace qr::cli
