#include "logbook/Connection.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <fstream>

#include "logbook/Schema.h"

namespace qr::logbook {

namespace {

// Large pages keep an IGC file of a few hundred kilobytes in a few pages.
constexpr int kPageSize = 16384;
// The write-ahead log is cut back to this size after a checkpoint.
constexpr std::int64_t kJournalSizeLimit = 64 * 1024 * 1024;

std::int64_t fileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

std::uint32_t bigEndian(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

// A book cut short: without a write-ahead log that still holds pages, the file must be as
// long as its header says (when the header's page count is valid, see the SQLite file
// format). SQLite itself would only notice when it reads a missing page.
bool cutShort(const std::string& path) {
    if (fileSize(path + "-wal") > 0) return false;
    std::array<unsigned char, 100> header{};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
    const std::uint32_t pageSizeField = bigEndian(&header[16], 2);
    const std::int64_t pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    const std::uint32_t pages = bigEndian(&header[28], 4);
    const bool countValid = pages != 0 && bigEndian(&header[24], 4) == bigEndian(&header[92], 4);
    return countValid && fileSize(path) < pageSize * pages;
}

}  // namespace

std::unique_ptr<Database> openConnection(const std::string& path, Database::Mode mode) {
    auto database = std::make_unique<Database>(path, mode);
    sqlite3_busy_timeout(database->handle(), kBusyTimeoutMilliseconds);
    // The first read: a file that is no database fails here.
    const bool fresh = database->integerOf("SELECT count(*) FROM sqlite_schema") == 0 &&
                       database->integerOf("PRAGMA page_count") == 0;
    if (path != ":memory:" && cutShort(path))
        throw LogbookError(LogbookError::Kind::Damaged,
                           database->failureText(SQLITE_CORRUPT) + " (Datei zu kurz)");
    schema::requireBook(*database);
    if (mode == Database::Mode::ReadOnly) return database;
    if (fresh) database->exec("PRAGMA page_size = " + std::to_string(kPageSize));
    database->exec("PRAGMA journal_mode = WAL");
    database->exec(
        "PRAGMA synchronous = NORMAL;"
        "PRAGMA foreign_keys = ON;"
        "PRAGMA journal_size_limit = " +
        std::to_string(kJournalSizeLimit));
    return database;
}

}  // namespace qr::logbook
