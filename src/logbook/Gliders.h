#pragma once
// Gliders. Each spelling of a glider in the headers ("Skyfox Alto 3", "SKYFOX ALTO3") is
// first a glider of its own; the pilot joins spellings into one glider, and every flight and
// every sum of a spelling then counts for the glider it was joined to.
#include <cstdint>
#include <optional>
#include <string>

#include "logbook/Sqlite.h"

namespace qr::logbook {

// The glider of a header spelling: the one it was joined to, or a new glider of that name;
// none for an empty spelling.
[[nodiscard]] std::optional<std::int64_t> gliderOfSpelling(Database& database,
                                                           const std::string& spelling);

// The glider of that name, made when there is none.
std::int64_t gliderNamed(Database& database, const std::string& name);

// Moves every spelling and flight of glider `joined` to glider `kept` and drops `joined`.
void joinGliders(Database& database, std::int64_t kept, std::int64_t joined);

}  // namespace qr::logbook
