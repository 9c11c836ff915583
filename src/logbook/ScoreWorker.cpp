#include "logbook/ScoreWorker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "flight/Fix.h"
#include "logbook/Connection.h"
#include "logbook/LogbookError.h"

namespace qr::logbook {

ScoreWorker::ScoreWorker(const std::string& bookPath, Options options, Progress progress)
    : path_(bookPath), options_(options), progress_(std::move(progress)) {
    {
        const auto database = openConnection(path_, Database::Mode::ReadWrite);
        Statement unscored(*database,
                           "SELECT id FROM flight WHERE xc_points IS NULL OR ffvl_points IS NULL"
                           " ORDER BY id");
        while (unscored.step()) flights_.push_back(unscored.integer(0));
    }
    int threads = options_.threads > 0
                      ? options_.threads
                      : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    threads = std::min(threads, std::max(1, total()));
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this](std::stop_token stop) { work(stop); });
}

ScoreWorker::~ScoreWorker() {
    stop();
    wait();
}

void ScoreWorker::wait() {
    for (std::jthread& thread : threads_)
        if (thread.joinable()) thread.join();
}

void ScoreWorker::stop() {
    for (std::jthread& thread : threads_) thread.request_stop();
}

std::optional<std::string> ScoreWorker::error() const {
    const std::lock_guard lock(mutex_);
    return error_;
}

void ScoreWorker::fail(const std::string& text) {
    {
        const std::lock_guard lock(mutex_);
        if (!error_) error_ = text;
    }
    stop();
}

void ScoreWorker::work(std::stop_token stop) {
    // The priority of this thread alone (Linux keeps one per thread); threads it starts
    // inherit it. Left as it is where that is not allowed.
    if (options_.lowPriority) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    try {
        const auto database = openConnection(path_, Database::Mode::ReadWrite);
        xc::ScoreOptions options;
        options.maxTimeSeconds = options_.secondsPerFlight;
        options.stop = stop;
        while (!stop.stop_requested()) {
            const std::size_t i = next_++;
            if (i >= flights_.size()) break;
            const std::int64_t id = flights_[i];
            std::vector<flight::Fix> fixes;
            {
                // A flight scored meanwhile (by another program) is passed over.
                const auto bytes = database->cached(
                    "SELECT i.bytes FROM flight f JOIN igc i ON i.id = f.igc_id WHERE f.id = ?"
                    " AND (f.xc_points IS NULL OR f.ffvl_points IS NULL)");
                bytes->bind(1, id);
                if (bytes->step()) fixes = flight::fixesOfIgcText(bytes->blob(0));
            }
            if (!fixes.empty()) {
                xc::ScoreResult results[2];
                const xc::Rules* rules[2] = {&xc::xcontestRules(), &xc::ffvlRules()};
                for (int r = 0; r < 2; ++r) {
                    try {
                        results[r] = xc::score(fixes, *rules[r], options);
                    } catch (const std::exception&) {
                        results[r] = {};  // nothing scored, and not tried again
                    }
                }
                // Stopped, the search ended early: the flight stays unscored for next time.
                if (stop.stop_requested()) break;
                database
                    ->cached(
                        "UPDATE flight SET xc_type = ?, xc_km = ?, xc_points = ?,"
                        " xc_optimal = ?, ffvl_type = ?, ffvl_km = ?, ffvl_points = ?,"
                        " ffvl_optimal = ? WHERE id = ?")
                    ->bind(1, results[0].germanType)
                    .bind(2, results[0].distanceKm)
                    .bind(3, results[0].points)
                    .bind(4, results[0].optimal ? 1 : 0)
                    .bind(5, results[1].germanType)
                    .bind(6, results[1].distanceKm)
                    .bind(7, results[1].points)
                    .bind(8, results[1].optimal ? 1 : 0)
                    .bind(9, id)
                    .run();
            }
            const int done = ++done_;
            if (progress_) {
                const std::lock_guard lock(mutex_);
                progress_(done, total());
            }
        }
    } catch (const LogbookError& e) {
        fail(e.what());
    }
}

}  // namespace qr::logbook
