#include "logbook/SecondRecorders.h"

#include <vector>

#include "flight/GreatCircle.h"

namespace qr::logbook {

std::optional<std::int64_t> firstRecorderOf(Database& database, std::int64_t id) {
    const auto self =
        database.cached("SELECT takeoff_utc, takeoff_lat, takeoff_lon FROM flight WHERE id = ?");
    self->bind(1, id);
    if (!self->step() || self->isNull(1) || self->isNull(2)) return std::nullopt;
    const std::int64_t takeOff = self->integer(0);
    const double latitude = self->real(1), longitude = self->real(2);
    const auto others = database.cached(
        "SELECT id, takeoff_lat, takeoff_lon FROM flight"
        " WHERE id < ?1 AND same_as IS NULL AND takeoff_lat IS NOT NULL"
        " AND takeoff_utc BETWEEN ?2 - ?3 AND ?2 + ?3 AND takeoff_utc / 86400 = ?2 / 86400"
        " ORDER BY id");
    others->bind(1, id).bind(2, takeOff).bind(3, kSameFlightSeconds);
    while (others->step()) {
        if (flight::greatCircleMetres(latitude, longitude, others->real(1), others->real(2)) <=
            kSameFlightMetres)
            return others->integer(0);
    }
    return std::nullopt;
}

void linkSecondRecorder(Database& database, std::int64_t id) {
    const std::optional<std::int64_t> first = firstRecorderOf(database, id);
    database.cached("UPDATE flight SET same_as = ? WHERE id = ?")->bind(1, first).bind(2, id).run();
}

void linkAllSecondRecorders(Database& database) {
    database.exec("UPDATE flight SET same_as = NULL");
    std::vector<std::int64_t> ids;
    Statement all(database, "SELECT id FROM flight ORDER BY id");
    while (all.step()) ids.push_back(all.integer(0));
    for (const std::int64_t id : ids) linkSecondRecorder(database, id);
}

}  // namespace qr::logbook
