// Reading the book: the flight list, one flight, its bytes, the statistics, gliders, sites.
#include <algorithm>
#include <string>

#include "logbook/Logbook.h"

namespace qr::logbook {

namespace {

const std::string kFlightColumns =
    "f.id, f.takeoff_utc, f.landing_utc, f.utc_offset_min, f.duration_s, f.max_alt,"
    " coalesce(g.name, ''), coalesce(s.name, ''), coalesce(s.origin, ''),"
    " f.xc_type, f.xc_km, f.xc_points, f.xc_optimal,"
    " f.ffvl_type, f.ffvl_km, f.ffvl_points, f.ffvl_optimal, f.comment, f.same_as";
const std::string kFlightJoins =
    " FROM flight f LEFT JOIN glider g ON g.id = f.glider_id LEFT JOIN site s ON s.id = f.site_id";

std::optional<Score> scoreAt(const Statement& row, int column) {
    if (row.isNull(column + 2)) return std::nullopt;
    return Score{row.text(column), row.real(column + 1), row.real(column + 2),
                 row.integer(column + 3) != 0};
}

void readFlightRow(const Statement& row, FlightRow& flight) {
    flight.id = row.integer(0);
    flight.takeOffUtc = row.integer(1);
    flight.landingUtc = row.integer(2);
    if (!row.isNull(3)) flight.utcOffsetMinutes = static_cast<int>(row.integer(3));
    flight.durationSeconds = static_cast<int>(row.integer(4));
    if (!row.isNull(5)) flight.highestAltitude = static_cast<int>(row.integer(5));
    flight.glider = row.text(6);
    flight.site = row.text(7);
    flight.siteSuggested = row.text(8) == "suggestion";
    flight.xcontest = scoreAt(row, 9);
    flight.ffvl = scoreAt(row, 13);
    flight.comment = row.text(17);
    flight.sameAs = row.optionalInteger(18);
}

std::optional<PositionRow> positionAt(const Statement& row, int column) {
    if (row.isNull(column) || row.isNull(column + 1)) return std::nullopt;
    PositionRow position{row.real(column), row.real(column + 1), std::nullopt};
    if (!row.isNull(column + 2)) position.altitude = static_cast<int>(row.integer(column + 2));
    return position;
}

}  // namespace

std::vector<FlightRow> Logbook::flights(const ListFilter& filter) {
    std::string sql = "SELECT " + kFlightColumns + kFlightJoins +
                      (filter.secondRecorders ? " WHERE 1" : " WHERE f.same_as IS NULL");
    if (filter.year) sql += " AND CAST(substr(f.local_date, 1, 4) AS INTEGER) = ?1";
    if (filter.glider)
        sql +=
            " AND (g.name = ?2 COLLATE NOCASE OR CAST(g.id AS TEXT) = ?2 OR EXISTS (SELECT 1"
            " FROM glider_spelling p WHERE p.glider_id = g.id AND p.spelling = ?2 COLLATE NOCASE))";
    if (filter.site) sql += " AND (s.name = ?3 COLLATE NOCASE OR CAST(s.id AS TEXT) = ?3)";
    sql += " ORDER BY f.takeoff_utc, f.id";
    const auto query = database_->cached(sql);
    if (filter.year) query->bind(1, *filter.year);
    if (filter.glider) query->bind(2, *filter.glider);
    if (filter.site) query->bind(3, *filter.site);
    std::vector<FlightRow> rows;
    while (query->step()) readFlightRow(*query, rows.emplace_back());
    return rows;
}

std::optional<FlightDetails> Logbook::flight(std::int64_t id) {
    FlightDetails details;
    {
        const auto query = database_->cached(
            "SELECT " + kFlightColumns +
            ", f.takeoff_lat, f.takeoff_lon, f.takeoff_alt, f.landing_lat, f.landing_lon,"
            " f.landing_alt, f.alt_gain, f.best_climb, f.max_distance_m, f.track_length_m,"
            " f.header_glider, f.header_site, f.site_id, i.sha256, length(i.bytes), f.igc_origin" +
            kFlightJoins + " JOIN igc i ON i.id = f.igc_id WHERE f.id = ?");
        query->bind(1, id);
        if (!query->step()) return std::nullopt;
        readFlightRow(*query, details);
        details.takeOff = positionAt(*query, 19);
        details.landing = positionAt(*query, 22);
        details.altitudeGain = static_cast<int>(query->integer(25));
        details.bestClimb = query->optionalReal(26);
        details.largestDistance = query->optionalReal(27);
        details.trackLength = query->real(28);
        details.headerGlider = query->text(29);
        details.headerSite = query->text(30);
        details.siteId = query->optionalInteger(31);
        details.igcSha256 = query->text(32);
        details.igcSize = query->integer(33);
        details.igcOrigin = originOf(query->text(34));
    }
    {
        const auto sources = database_->cached(
            "SELECT kind, path, seen_utc FROM flight_source WHERE flight_id = ?"
            " ORDER BY seen_utc, kind, path");
        sources->bind(1, id);
        while (sources->step())
            details.sources.push_back(
                {originOf(sources->text(0)), sources->text(1), sources->integer(2)});
    }
    {
        const auto repeats =
            database_->cached("SELECT id FROM flight WHERE same_as = ? ORDER BY id");
        repeats->bind(1, id);
        while (repeats->step()) details.repeats.push_back(repeats->integer(0));
    }
    return details;
}

std::optional<std::string> Logbook::igcBytes(std::int64_t id) {
    const auto query = database_->cached(
        "SELECT i.bytes FROM flight f JOIN igc i ON i.id = f.igc_id WHERE f.id = ?");
    query->bind(1, id);
    if (!query->step()) return std::nullopt;
    return std::string(query->blob(0));
}

std::vector<StatsRow> Logbook::statistics(GroupBy by) {
    // The plain scan of the flights is the fastest way through them all (not the index of
    // second recorders, which leads to every row one by one).
    std::string key, from = " FROM flight f NOT INDEXED";
    switch (by) {
        case GroupBy::Year:
            key = "substr(f.local_date, 1, 4)";
            break;
        case GroupBy::Month:
            key = "substr(f.local_date, 1, 7)";
            break;
        case GroupBy::Glider:
            key = "coalesce(g.name, '')";
            from += " LEFT JOIN glider g ON g.id = f.glider_id";
            break;
        case GroupBy::Site:
            key = "coalesce(s.name, '')";
            from += " LEFT JOIN site s ON s.id = f.site_id";
            break;
    }
    const auto query =
        database_->cached("SELECT " + key +
                          ", count(*), sum(f.duration_s), count(f.xc_points), total(f.xc_km),"
                          " total(f.xc_points), max(f.duration_s), coalesce(max(f.xc_points), 0)" +
                          from + " WHERE f.same_as IS NULL GROUP BY 1 ORDER BY 1");
    std::vector<StatsRow> rows;
    StatsRow total;
    total.key = "Summe";
    total.total = true;
    while (query->step()) {
        StatsRow& row = rows.emplace_back();
        row.key = query->text(0);
        row.flights = static_cast<int>(query->integer(1));
        row.seconds = query->integer(2);
        row.scored = static_cast<int>(query->integer(3));
        row.xcontestKm = query->real(4);
        row.xcontestPoints = query->real(5);
        row.longestSeconds = static_cast<int>(query->integer(6));
        row.bestPoints = query->real(7);
        // The totals from the groups: every flight is in exactly one.
        total.flights += row.flights;
        total.seconds += row.seconds;
        total.scored += row.scored;
        total.xcontestKm += row.xcontestKm;
        total.xcontestPoints += row.xcontestPoints;
        total.longestSeconds = std::max(total.longestSeconds, row.longestSeconds);
        total.bestPoints = std::max(total.bestPoints, row.bestPoints);
    }
    rows.push_back(total);
    return rows;
}

std::vector<GliderRow> Logbook::gliders() {
    std::vector<GliderRow> rows;
    const auto query = database_->cached(
        "SELECT g.id, g.name, (SELECT count(*) FROM flight f WHERE f.glider_id = g.id AND"
        " f.same_as IS NULL), (SELECT coalesce(sum(f.duration_s), 0) FROM flight f WHERE"
        " f.glider_id = g.id AND f.same_as IS NULL) FROM glider g ORDER BY g.name, g.id");
    while (query->step())
        rows.push_back({query->integer(0),
                        query->text(1),
                        {},
                        static_cast<int>(query->integer(2)),
                        query->integer(3)});
    for (GliderRow& row : rows) {
        const auto spellings = database_->cached(
            "SELECT spelling FROM glider_spelling WHERE glider_id = ? ORDER BY spelling");
        spellings->bind(1, row.id);
        while (spellings->step()) row.spellings.push_back(spellings->text(0));
    }
    return rows;
}

std::vector<SiteRow> Logbook::sites() {
    std::vector<SiteRow> rows;
    const auto query = database_->cached(
        "SELECT s.id, s.name, s.latitude, s.longitude, s.origin, (SELECT count(*) FROM flight f"
        " WHERE f.site_id = s.id AND f.same_as IS NULL) FROM site s ORDER BY s.name, s.id");
    while (query->step())
        rows.push_back({query->integer(0), query->text(1), query->real(2), query->real(3),
                        siteOriginOf(query->text(4)), static_cast<int>(query->integer(5))});
    return rows;
}

std::set<std::int64_t> Logbook::flightsWithFile() {
    std::set<std::int64_t> flights;
    const auto query = database_->cached(
        "SELECT DISTINCT flight_id FROM flight_source WHERE kind IN ('save', 'import')");
    while (query->step()) flights.insert(query->integer(0));
    return flights;
}

int Logbook::unscoredFlights() {
    return static_cast<int>(database_->integerOf(
        "SELECT count(*) FROM flight WHERE xc_points IS NULL OR ffvl_points IS NULL"));
}

}  // namespace qr::logbook
