#include "logbook/Gliders.h"

namespace qr::logbook {

std::optional<std::int64_t> gliderOfSpelling(Database& database, const std::string& spelling) {
    if (spelling.empty()) return std::nullopt;
    {
        const auto known =
            database.cached("SELECT glider_id FROM glider_spelling WHERE spelling = ?");
        known->bind(1, spelling);
        if (known->step()) return known->integer(0);
    }
    const std::int64_t glider = gliderNamed(database, spelling);
    database.cached("INSERT INTO glider_spelling (spelling, glider_id) VALUES (?, ?)")
        ->bind(1, spelling)
        .bind(2, glider)
        .run();
    return glider;
}

std::int64_t gliderNamed(Database& database, const std::string& name) {
    {
        const auto known = database.cached("SELECT id FROM glider WHERE name = ?");
        known->bind(1, name);
        if (known->step()) return known->integer(0);
    }
    database.cached("INSERT INTO glider (name) VALUES (?)")->bind(1, name).run();
    return database.lastInsertId();
}

void joinGliders(Database& database, std::int64_t kept, std::int64_t joined) {
    if (kept == joined) return;
    for (const char* sql : {"UPDATE glider_spelling SET glider_id = ?1 WHERE glider_id = ?2",
                            "UPDATE flight SET glider_id = ?1 WHERE glider_id = ?2"})
        database.cached(sql)->bind(1, kept).bind(2, joined).run();
    database.cached("DELETE FROM glider WHERE id = ?")->bind(1, joined).run();
}

}  // namespace qr::logbook
