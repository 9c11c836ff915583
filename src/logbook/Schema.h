#pragma once
// The flight book's tables and their versions. PRAGMA user_version holds the version of a
// book; each step from one version to the next runs once, in a transaction of its own, and a
// step is never changed once released: a new version adds a step.
//
// Version 1: the IGC bytes (once per SHA-256), flights with their facts, scores, glider and
//            site, where each flight was seen, gliders with their header spellings, sites.
// Version 2: second recorders (a flight's log from another recorder points to the flight it
//            repeats), an R*Tree over the sites for the nearest-site query, and the local
//            date of the take-off kept for the sums per year and month.
#include "logbook/Sqlite.h"

namespace qr::logbook::schema {

inline constexpr int kCurrentVersion = 2;
// PRAGMA application_id of a flight book ("QRFB"), told apart from other SQLite files.
inline constexpr int kApplicationId = 0x51524642;

// The book's version (PRAGMA user_version).
int versionOf(Database& database);

// Throws LogbookError (NotABook) for a database of another program or of a newer version.
// Reads only: it runs before anything is written to a file.
void requireBook(Database& database);

// Brings a book up to the target version, step by step; an empty database becomes a book.
void migrate(Database& database, int target = kCurrentVersion);

}  // namespace qr::logbook::schema
