#include "logbook/Sqlite.h"

#include <sqlite3.h>

#include <cerrno>

#include "common/FileErrors.h"

namespace qr::logbook {

namespace {

using Kind = LogbookError::Kind;

Kind kindOf(int primary, int systemErrno) {
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Kind::Busy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Kind::Damaged;
        case SQLITE_FULL:
            return Kind::Full;
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return Kind::Access;
        case SQLITE_IOERR:
            return systemErrno == ENOSPC ? Kind::Full : Kind::Other;
        default:
            return Kind::Other;
    }
}

}  // namespace

Database::Database(std::string path, Mode mode) : path_(std::move(path)) {
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case Mode::ReadWriteCreate:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case Mode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case Mode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
    }
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (db_) sqlite3_extended_result_codes(db_, 1);
    if (rc != SQLITE_OK) {
        const std::string text = failureText(rc);
        const Kind kind = kindOf(rc & 0xff, db_ ? sqlite3_system_errno(db_) : 0);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw LogbookError(kind, text);
    }
}

Database::~Database() {
    cache_.clear();  // statements first: the connection closes only without them
    sqlite3_close_v2(db_);
}

std::string Database::failureText(int resultCode) const {
    const std::string book = "Flugbuch " + path_;
    const int systemErrno = db_ ? sqlite3_system_errno(db_) : 0;
    switch (kindOf(resultCode & 0xff, systemErrno)) {
        case Kind::Busy:
            return book + " ist von einem anderen Programm belegt; bitte später noch einmal";
        case Kind::Damaged:
            return book + " ist beschädigt oder keine Datenbank; die Datei bleibt, wie sie ist";
        case Kind::Full:
            return book + ": " + fileErrorText(ENOSPC);
        case Kind::Access:
            if ((resultCode & 0xff) == SQLITE_READONLY)
                return book + " kann nicht geschrieben werden (nur lesbar)";
            return book + " kann nicht geöffnet werden" +
                   (systemErrno ? ": " + fileErrorText(systemErrno) : std::string());
        case Kind::NotABook:
        case Kind::Other:
            break;
    }
    if ((resultCode & 0xff) == SQLITE_IOERR && systemErrno)
        return book + ": " + fileErrorText(systemErrno);
    return book + ": Fehler der Datenbank (Code " + std::to_string(resultCode) + ")";
}

void Database::fail(int resultCode, std::string_view context) const {
    std::string text = failureText(resultCode);
    if (!context.empty()) text += " (" + std::string(context) + ")";
    throw LogbookError(kindOf(resultCode & 0xff, db_ ? sqlite3_system_errno(db_) : 0), text);
}

void Database::exec(std::string_view sql) {
    const std::string text(sql);
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc);
}

StatementUse Database::cached(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) it = cache_.emplace(sql, Statement(*this, sql)).first;
    return StatementUse(it->second);
}

std::int64_t Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const {
    return sqlite3_changes(db_);
}

std::int64_t Database::integerOf(std::string_view sql) {
    Statement statement(*this, sql);
    return statement.step() ? statement.integer(0) : 0;
}

Statement::Statement(Database& database, std::string_view sql) : database_(&database) {
    const int rc = sqlite3_prepare_v3(database.handle(), sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (rc != SQLITE_OK) database.fail(rc);
}

Statement::Statement(Statement&& other) noexcept
    : database_(other.database_), statement_(other.statement_) {
    other.statement_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        database_ = other.database_;
        statement_ = other.statement_;
        other.statement_ = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

namespace {

void check(const Database* database, int rc) {
    if (rc != SQLITE_OK) database->fail(rc);
}

}  // namespace

Statement& Statement::bind(int index, std::int64_t value) {
    check(database_, sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(database_, sqlite3_bind_double(statement_, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    check(database_, sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_STATIC,
                                         SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, Blob blob) {
    // A blob of no bytes is still a blob, never NULL.
    static const char kNothing = 0;
    check(database_,
          sqlite3_bind_blob64(statement_, index, blob.bytes.empty() ? &kNothing : blob.bytes.data(),
                              blob.bytes.size(), SQLITE_STATIC));
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
    check(database_, sqlite3_bind_null(statement_, index));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(statement_);
    database_->fail(rc);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::string Statement::text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::string_view Statement::blob(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string_view();
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
    if (isNull(column)) return std::nullopt;
    return integer(column);
}

std::optional<double> Statement::optionalReal(int column) const {
    if (isNull(column)) return std::nullopt;
    return real(column);
}

Transaction::Transaction(Database& database) : database_(database) {
    database_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (open_) sqlite3_exec(database_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    database_.exec("COMMIT");
    open_ = false;
}

}  // namespace qr::logbook
