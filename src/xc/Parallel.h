#pragma once
// Runs a long loop in parts on a few threads: the scorer's loops over the fixes of a flight
// are independent from fix to fix, and a long flight is scored in half the time on two cores.
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qr::xc {

// Calls body(first, last) for consecutive parts [first, last) of [0, n), some at once; it
// returns when all are done. The parts must write to different places. A short loop runs on
// the calling thread alone.
template <typename Body>
void forParts(int n, const Body& body) {
    constexpr int kLeast = 2048;  // fixes in a part: fewer are not worth a thread
    constexpr int kParts = 16;    // more parts than threads even out their lengths
    const int parts = std::clamp(n / kLeast, 1, kParts);
    const int threads = std::min<int>(
        {parts, 4, std::max(1, static_cast<int>(std::thread::hardware_concurrency()))});
    if (threads <= 1) {
        body(0, n);
        return;
    }
    std::atomic<int> next{0};
    auto work = [&] {
        for (int k = next++; k < parts; k = next++)
            body(static_cast<int>(static_cast<long>(n) * k / parts),
                 static_cast<int>(static_cast<long>(n) * (k + 1) / parts));
    };
    {
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
        work();
    }  // the helpers join here
}

// Calls each(i) for every i in [0, count), one item at a time per thread, on as many threads
// as there are cores: the flights of a list are scored side by side. Returns when all are
// done; each(i) must write to places of its own. The first exception thrown by an item is
// thrown again here once every thread has ended (the items after it are left undone).
template <typename Each>
void forEachOnCores(int count, const Each& each) {
    const int threads =
        std::min(count, std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    std::atomic<int> next{0};
    std::mutex failedMutex;
    std::exception_ptr failed;
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            try {
                each(i);
            } catch (...) {
                const std::lock_guard lock(failedMutex);
                if (!failed) failed = std::current_exception();
                next = count;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
        work();
    }  // the helpers join here
    if (failed) std::rethrow_exception(failed);
}

}  // namespace qr::xc
