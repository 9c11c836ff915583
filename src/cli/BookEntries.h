#pragma once
// The flight book beside the main road: download and save hand it what they kept and wrote.
// The book is opened once, when first needed; a book that cannot be opened or written is a
// warning on standard error and never changes what the download or the save did.
#include <memory>
#include <string>

#include "cli/CliContext.h"

namespace qr::logbook {
class Logbook;
}

namespace qr::cli {

class BookEntries {
public:
    explicit BookEntries(CliContext& context);
    ~BookEntries();
    BookEntries(const BookEntries&) = delete;
    BookEntries& operator=(const BookEntries&) = delete;

    // The flights of a complete download, as the archive keeps it.
    void addDownload(const std::string& rawAnswer, const std::string& archivePath);
    // A file that save has just written.
    void recordSavedFile(const std::string& path);

private:
    // The open book, or nullptr when it could not be opened (warned once).
    logbook::Logbook* book(const std::string& remedy);
    void warn(const std::string& error, const std::string& remedy);

    CliContext& context_;
    std::unique_ptr<logbook::Logbook> book_;
    bool failed_ = false;
};

}  // namespace qr::cli
