#pragma once
// Opening a connection to a book file with the settings every user of the book shares.
#include <memory>
#include <string>

#include "logbook/Sqlite.h"

namespace qr::logbook {

// How long a connection waits for another program's write before it gives up. Every write
// of the book is short (one flight), so this is only reached when something hangs.
inline constexpr int kBusyTimeoutMilliseconds = 60000;

// Opens the file and sets the connection up: the busy timeout, WAL (a new book also gets its
// page size first), synchronous NORMAL (a crash of the program loses nothing committed; a
// power cut at most the last commits, never the book's consistency), foreign keys on.
// Reads the file before anything is written, so that a file that is no database or a cut-off
// one fails with LogbookError (Damaged), another program's database or a newer version's book
// with LogbookError (NotABook), and each stays as it is.
std::unique_ptr<Database> openConnection(const std::string& path, Database::Mode mode);

}  // namespace qr::logbook
