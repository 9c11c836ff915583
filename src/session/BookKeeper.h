#pragma once
// The flight book as the windows keep it: the main window hands it every download it kept
// in the archive and every file it wrote, the flight book window reads and edits it. What the
// main window hands over is written on a thread of the keeper's own, in order, so that neither
// a book that another program holds nor one that cannot be opened ever holds up a download or
// a save; a failure is reported (failed) and the download archive keeps what the book missed.
// Scores follow in the background (logbook::ScoreWorker, at a lower priority).
#include <QObject>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "logbook/Logbook.h"

namespace qr::logbook {
class ScoreWorker;
}

namespace qr {

class BookKeeper : public QObject {
    Q_OBJECT

public:
    // Where the book is, asked once when it is first needed (the settings are opened late).
    using PathSource = std::function<std::string()>;

    explicit BookKeeper(PathSource path, QObject* parent = nullptr);
    // Writes what was handed over and not written yet, stops the scores and waits for both.
    ~BookKeeper() override;

    const std::string& path();
    // The connection of the GUI thread, opened on first use. Throws LogbookError.
    logbook::Logbook& book();

    // The main window's road; both return at once and never throw.
    void addDownload(std::string rawAnswer, std::string archivePath);
    void recordSavedFile(std::string path);

    // Scores the flights that have none (after the worker that runs now, if any).
    void scoreInBackground();
    // Something handed over is not written yet, or scores are being worked out.
    bool busy() const;

    // The flights of the newest download whose launch has no confirmed name: none, or only
    // the header's suggestion. The flight book window asks the pilot to name it.
    const std::vector<std::int64_t>& unnamedLaunches() const { return unnamed_; }
    void setUnnamedLaunches(std::vector<std::int64_t> flights);

    // "Flugbuch: <why>", the text a failure is reported with.
    static QString failureText(const std::string& why);

signals:
    void changed();  // flights were added, recorded or scored
    void unnamedLaunchesChanged();
    void failed(const QString& text);
    void scoreProgress(int done, int total);

private:
    using Job = std::function<void(logbook::Logbook&)>;
    void hand(Job job);
    void writeJobs(std::stop_token stop);
    void post(std::function<void()> call);
    void pollScores();

    PathSource pathSource_;
    std::optional<std::string> path_;
    std::unique_ptr<logbook::Logbook> book_;
    std::vector<std::int64_t> unnamed_;

    std::unique_ptr<logbook::ScoreWorker> scores_;
    bool scoreAgain_ = false;
    QTimer scorePoll_;

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> jobs_;
    bool writing_ = false;  // a job is being written
    std::string writerPath_;
    std::jthread writer_;  // last: started when the first job comes
};

}  // namespace qr
