#pragma once
// When a search gives up and returns the best it has: at a point in time, or as soon as its
// owner asks it to stop (a list that no longer shows the flight). Both are checked in the
// search's inner loops, so a stop takes effect within milliseconds.
#include <chrono>
#include <optional>
#include <stop_token>

namespace qr::xc {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    Deadline() = default;  // never
    explicit Deadline(std::optional<Clock::time_point> at, std::stop_token stop = {})
        : at_(at), stop_(std::move(stop)) {}

    bool passed() const { return stop_.stop_requested() || (at_ && Clock::now() >= *at_); }

private:
    std::optional<Clock::time_point> at_;
    std::stop_token stop_;
};

}  // namespace qr::xc
