#include "session/BookKeeper.h"

#include <QMetaObject>
#include <stdexcept>

#include "logbook/ScoreWorker.h"

namespace qr {

namespace {

constexpr int kScorePollMilliseconds = 250;

// The flights of a download's reports whose launch has no confirmed name.
std::vector<std::int64_t> unnamedOf(logbook::Logbook& book,
                                    const std::vector<logbook::FileReport>& reports) {
    std::vector<std::int64_t> flights;
    for (const logbook::FileReport& report : reports) {
        if (report.outcome == logbook::AddResult::Outcome::NotRead) continue;
        const auto flight = book.flight(report.flight);
        if (flight && (flight->site.empty() || flight->siteSuggested))
            flights.push_back(report.flight);
    }
    return flights;
}

}  // namespace

BookKeeper::BookKeeper(PathSource path, QObject* parent)
    : QObject(parent), pathSource_(std::move(path)) {
    scorePoll_.setInterval(kScorePollMilliseconds);
    connect(&scorePoll_, &QTimer::timeout, this, &BookKeeper::pollScores);
}

BookKeeper::~BookKeeper() {
    if (writer_.joinable()) {
        writer_.request_stop();  // after what was handed over
        writer_.join();
    }
    scores_.reset();
}

QString BookKeeper::failureText(const std::string& why) {
    return QStringLiteral("Flugbuch: ") + QString::fromUtf8(why);
}

const std::string& BookKeeper::path() {
    if (!path_) path_ = pathSource_();
    return *path_;
}

logbook::Logbook& BookKeeper::book() {
    if (!book_) book_ = std::make_unique<logbook::Logbook>(path());
    return *book_;
}

void BookKeeper::setUnnamedLaunches(std::vector<std::int64_t> flights) {
    unnamed_ = std::move(flights);
    emit unnamedLaunchesChanged();
}

void BookKeeper::post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void BookKeeper::addDownload(std::string rawAnswer, std::string archivePath) {
    hand(
        [this, raw = std::move(rawAnswer), where = std::move(archivePath)](logbook::Logbook& book) {
            const auto reports = book.addDownload(raw, where);
            post([this, flights = unnamedOf(book, reports)] { setUnnamedLaunches(flights); });
        });
}

void BookKeeper::recordSavedFile(std::string path) {
    hand([file = std::move(path)](logbook::Logbook& book) {
        // A file the book cannot read back comes as a report: a failure like any other.
        const logbook::FileReport report = book.recordSavedFile(file);
        if (report.outcome == logbook::AddResult::Outcome::NotRead)
            throw std::runtime_error(report.reason);
    });
}

void BookKeeper::hand(Job job) {
    try {
        const std::string& file = path();
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!writer_.joinable()) {
            writerPath_ = file;
            writer_ = std::jthread([this](std::stop_token stop) { writeJobs(stop); });
        }
    } catch (const std::exception& e) {
        // The settings could not say where the book is.
        emit failed(failureText(e.what()));
        return;
    }
    wake_.notify_one();
}

void BookKeeper::writeJobs(std::stop_token stop) {
    std::unique_ptr<logbook::Logbook> book;
    std::unique_lock lock(mutex_);
    for (;;) {
        // A stop ends the thread once what was handed over is written.
        wake_.wait(lock, stop, [this] { return !jobs_.empty(); });
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        writing_ = true;
        lock.unlock();
        try {
            if (!book) book = std::make_unique<logbook::Logbook>(writerPath_);
            job(*book);
            post([this] {
                emit changed();
                scoreInBackground();
            });
        } catch (const std::exception& e) {
            // The next job opens the book afresh: it may have become usable meanwhile.
            book.reset();
            post([this, text = failureText(e.what())] { emit failed(text); });
        }
        lock.lock();
        writing_ = false;
    }
}

void BookKeeper::scoreInBackground() {
    if (scores_) {
        scoreAgain_ = true;
        return;
    }
    try {
        logbook::ScoreWorkerOptions options;
        options.lowPriority = true;
        scores_ = std::make_unique<logbook::ScoreWorker>(path(), options);
    } catch (const std::exception& e) {
        emit failed(failureText(e.what()));
        return;
    }
    scoreAgain_ = false;
    scorePoll_.start();
    pollScores();
}

void BookKeeper::pollScores() {
    if (!scores_) return;
    const int done = scores_->done(), total = scores_->total();
    const auto error = scores_->error();
    if (done < total && !error) {
        emit scoreProgress(done, total);
        return;
    }
    scorePoll_.stop();
    scores_.reset();
    emit scoreProgress(total, total);
    if (error) emit failed(failureText(*error));
    if (total > 0) emit changed();
    if (scoreAgain_) scoreInBackground();
}

bool BookKeeper::busy() const {
    const std::lock_guard lock(mutex_);
    return !jobs_.empty() || writing_ || scores_ != nullptr;
}

}  // namespace qr
