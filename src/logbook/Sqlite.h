#pragma once
// A thin owner of SQLite's C interface: a connection, its prepared statements and its
// transactions, each freed by its destructor. Every failure leaves as a LogbookError whose
// German text names the database file; SQLite's own English texts never reach the user.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "logbook/LogbookError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qr::logbook {

// Bytes bound as a BLOB (a std::string_view binds as TEXT).
struct Blob {
    std::string_view bytes;
};

class Database;

class Statement {
public:
    Statement() = default;
    Statement(Database& database, std::string_view sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters from 1. The bytes of texts and blobs must outlive the next step().
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, Blob blob);
    Statement& bind(int index, std::nullopt_t);
    template <typename T>
    Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind(index, std::nullopt);
    }

    // The next row: true while there is one; false when the statement is done.
    bool step();
    // Runs a statement that returns no rows (or whose rows do not matter).
    void run();
    // Ready to run again, parameters cleared.
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::string_view blob(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;
    std::optional<double> optionalReal(int column) const;

private:
    Database* database_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

// A cached statement in use: reset when the use ends, so that no finished or abandoned
// statement keeps a read snapshot of the book open.
class StatementUse {
public:
    explicit StatementUse(Statement& statement) : statement_(statement) {}
    ~StatementUse() { statement_.reset(); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    Statement* operator->() const { return &statement_; }
    Statement& operator*() const { return statement_; }

private:
    Statement& statement_;
};

class Database {
public:
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };

    // Opens the file (":memory:" for a book in memory). Throws LogbookError.
    Database(std::string path, Mode mode);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& path() const noexcept { return path_; }
    sqlite3* handle() const noexcept { return db_; }

    // Runs one or more statements without results.
    void exec(std::string_view sql);
    // A statement prepared once per connection, reset after each use.
    StatementUse cached(const std::string& sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    // A single integer result ("PRAGMA user_version").
    std::int64_t integerOf(std::string_view sql);

    // Throws the LogbookError for a result code of this connection.
    [[noreturn]] void fail(int resultCode, std::string_view context = {}) const;
    // The text of a failure for a result code: "Flugbuch /x/flugbuch.sqlite: …".
    std::string failureText(int resultCode) const;

private:
    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Statement, std::less<>> cache_;
};

// A write transaction, taken at once (BEGIN IMMEDIATE) so that two programs writing one book
// wait for each other in the busy timeout instead of failing on the upgrade of a read lock.
// Rolled back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& database_;
    bool open_ = true;
};

}  // namespace qr::logbook
