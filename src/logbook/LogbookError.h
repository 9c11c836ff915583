#pragma once
// The one failure of the flight book. Its text names the book's file and says in German what
// went wrong; the callers on the main road (download, save) catch it, report it and go on.
#include <stdexcept>
#include <string>

namespace qr::logbook {

class LogbookError : public std::runtime_error {
public:
    enum class Kind {
        Busy,      // another program held the book longer than the busy timeout
        Damaged,   // not a database, or a damaged one
        NotABook,  // a database of another program, or of a newer version of this one
        Full,      // the disk (or the book's size limit) is full
        Access,    // cannot be opened or written (rights, folder missing, read-only)
        Other,
    };

    LogbookError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

}  // namespace qr::logbook
