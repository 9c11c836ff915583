#pragma once
// The files of an import, read and prepared ahead on threads of their own (one per core),
// handed to the book's writer in their order. Each thread asks the book through a reading
// connection of its own whether a flight is already there, so that a second import of a
// folder costs little more than reading it.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logbook/IgcFlight.h"
#include "logbook/ImportWalk.h"

namespace qr::logbook {

struct PreparedFile {
    FoundFile file;
    PreparedIgc igc;  // igc.unreadable also holds a file's read error
};

class ImportPipeline {
public:
    // bookPath: the book asked whether a flight is there ("" or ":memory:": none asked).
    ImportPipeline(std::vector<FoundFile> files, const std::string& bookPath);
    // Stops the threads after the files in hand and waits for them.
    ~ImportPipeline();
    ImportPipeline(const ImportPipeline&) = delete;
    ImportPipeline& operator=(const ImportPipeline&) = delete;

    std::size_t size() const { return files_.size(); }
    // The next file in order; blocks until it is prepared. Call size() times.
    PreparedFile next();

private:
    void work(std::stop_token stop);

    std::vector<FoundFile> files_;
    std::string bookPath_;
    std::size_t window_;  // files prepared ahead of the writer at most

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::size_t claimed_ = 0;                        // files handed to a thread
    std::size_t taken_ = 0;                          // files handed to the writer
    std::deque<std::optional<PreparedFile>> ready_;  // from taken_ on
    std::vector<std::jthread> threads_;              // last: they start when all is there
};

}  // namespace qr::logbook
