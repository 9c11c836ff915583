#pragma once
// Two recorders on one flight (a logger and a vario, say) give two logs with different
// fingerprints. The book keeps both, but the later one points to the flight it repeats
// (flight.same_as) and no sum counts it: same UTC day, take-offs within kSameFlightSeconds
// and kSameFlightMetres.
#include <cstdint>
#include <optional>

#include "logbook/Sqlite.h"

namespace qr::logbook {

inline constexpr int kSameFlightSeconds = 120;
inline constexpr double kSameFlightMetres = 300;

// The flight that the flight `id` repeats: the first flight added before it (not itself a
// repeat) that took off on the same UTC day within the limits; none when there is none or
// the flight has no take-off position.
[[nodiscard]] std::optional<std::int64_t> firstRecorderOf(Database& database, std::int64_t id);

// Sets same_as of flight `id` by firstRecorderOf.
void linkSecondRecorder(Database& database, std::int64_t id);

// Works out same_as of every flight afresh, in the order they were added.
void linkAllSecondRecorders(Database& database);

}  // namespace qr::logbook
