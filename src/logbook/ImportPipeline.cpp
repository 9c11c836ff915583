#include "logbook/ImportPipeline.h"

#include <algorithm>

#include "common/Errors.h"
#include "common/WholeFile.h"
#include "logbook/Connection.h"

namespace qr::logbook {

namespace {

PreparedFile prepare(const FoundFile& file, Database* book) {
    PreparedFile prepared{file, {}};
    if (file.error) {
        prepared.igc.unreadable = *file.error;
        return prepared;
    }
    std::string bytes;
    try {
        bytes = readWholeFile(file.path);
    } catch (const EInOutError& e) {
        prepared.igc.unreadable = e.what();
        return prepared;
    }
    std::function<bool(const flight::BRecordSummary&)> known;
    if (book)
        known = [book](const flight::BRecordSummary& fingerprint) {
            try {
                const auto query = book->cached(
                    "SELECT 1 FROM flight WHERE first_b = ? AND last_b = ? AND b_count = ?");
                query->bind(1, fingerprint.first)
                    .bind(2, fingerprint.last)
                    .bind(3, fingerprint.count);
                return query->step();
            } catch (const LogbookError&) {
                return false;  // the writer finds out
            }
        };
    prepared.igc = prepareIgc(std::move(bytes), known);
    return prepared;
}

}  // namespace

ImportPipeline::ImportPipeline(std::vector<FoundFile> files, const std::string& bookPath)
    : files_(std::move(files)), bookPath_(bookPath) {
    const int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    window_ = 2 * static_cast<std::size_t>(threads) + 2;
    ready_.resize(window_);
    const int started = std::min<int>(threads, static_cast<int>(files_.size()));
    for (int i = 0; i < started; ++i)
        threads_.emplace_back([this](std::stop_token stop) { work(stop); });
}

ImportPipeline::~ImportPipeline() {
    for (std::jthread& thread : threads_) thread.request_stop();
    changed_.notify_all();
}

void ImportPipeline::work(std::stop_token stop) {
    std::unique_ptr<Database> book;
    if (!bookPath_.empty() && bookPath_ != ":memory:") {
        try {
            book = openConnection(bookPath_, Database::Mode::ReadOnly);
        } catch (const LogbookError&) {
            // Without a connection every file is prepared whole; the writer checks anyway.
        }
    }
    while (true) {
        std::size_t i = 0;
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [this] {
                    return claimed_ >= files_.size() || claimed_ < taken_ + window_;
                }))
                return;
            if (claimed_ >= files_.size()) return;
            i = claimed_++;
        }
        PreparedFile prepared{files_[i], {}};
        try {
            prepared = prepare(files_[i], book.get());
        } catch (const std::exception& e) {
            prepared.igc.unreadable = e.what();  // out of memory, for one
        }
        {
            const std::lock_guard lock(mutex_);
            ready_[i - taken_] = std::move(prepared);
        }
        changed_.notify_all();
    }
}

PreparedFile ImportPipeline::next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_.front().has_value(); });
    PreparedFile prepared = std::move(*ready_.front());
    ready_.pop_front();
    ready_.emplace_back();
    ++taken_;
    lock.unlock();
    changed_.notify_all();
    return prepared;
}

}  // namespace qr::logbook
