#pragma once
// Fills in the scores (XContest and FFVL) of the book's flights that have none, on threads
// of its own: one per core, each with its own connection, one flight at a time, each search
// held to the scorer's time limit for lists. Every flight's scores are written as soon as
// they are known, in a short transaction, so the window and the command line can read and
// write the book meanwhile.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "xc/Score.h"

namespace qr::logbook {

struct ScoreWorkerOptions {
    int threads = 0;  // 0: one per core
    double secondsPerFlight = xc::kListTimeLimitSeconds;
    // Threads of a lower priority (nice 10, passed on to the scorer's own threads): a window
    // and the serial line beside them never wait for a score.
    bool lowPriority = false;
};

class ScoreWorker {
public:
    using Options = ScoreWorkerOptions;
    // Called on a worker thread (one call at a time) after each flight.
    using Progress = std::function<void(int done, int total)>;

    // Takes the flights of the book that lack a score now and starts. Throws LogbookError
    // when the book cannot be opened.
    explicit ScoreWorker(const std::string& bookPath, Options options = {}, Progress progress = {});
    // Asks the threads to stop (a flight in hand stays unscored) and waits for them.
    ~ScoreWorker();
    ScoreWorker(const ScoreWorker&) = delete;
    ScoreWorker& operator=(const ScoreWorker&) = delete;

    int total() const { return static_cast<int>(flights_.size()); }
    int done() const { return done_; }
    // Blocks until every flight is scored or the worker stopped.
    void wait();
    void stop();
    // The first failure of the book (a LogbookError's text); the worker stops at it.
    [[nodiscard]] std::optional<std::string> error() const;

private:
    void work(std::stop_token stop);
    void fail(const std::string& text);

    std::string path_;
    Options options_;
    Progress progress_;
    std::vector<std::int64_t> flights_;
    std::atomic<std::size_t> next_ = 0;
    std::atomic<int> done_ = 0;
    mutable std::mutex mutex_;  // error_ and the progress calls
    std::optional<std::string> error_;
    std::vector<std::jthread> threads_;  // last: they start when everything else is there
};

}  // namespace qr::logbook
