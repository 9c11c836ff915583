#include "logbook/Sites.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "flight/GreatCircle.h"

namespace qr::logbook {

namespace {

constexpr double kMetresPerDegree = flight::kEarthRadiusMetres * 3.14159265358979323846 / 180;

struct Candidate {
    std::int64_t id = 0;
    double metres = 0;
    bool suggestion = false;
};

// The sites in the box around the point that holds the circle of the radius. Near the poles
// and across the date line the box is widened to every longitude.
std::vector<Candidate> sitesAround(Database& database, double latitude, double longitude) {
    const double dLatitude = kSiteRadiusMetres / kMetresPerDegree;
    const double cosLatitude = std::cos(latitude * 3.14159265358979323846 / 180);
    double west = -180, east = 180;
    if (cosLatitude > 0.01) {
        const double dLongitude = dLatitude / cosLatitude;
        if (longitude - dLongitude >= -180 && longitude + dLongitude <= 180) {
            west = longitude - dLongitude;
            east = longitude + dLongitude;
        }
    }
    const auto query = database.cached(
        "SELECT s.id, s.latitude, s.longitude, s.origin FROM site_area a JOIN site s USING (id)"
        " WHERE a.north >= ?1 AND a.south <= ?2 AND a.east >= ?3 AND a.west <= ?4");
    query->bind(1, latitude - dLatitude).bind(2, latitude + dLatitude).bind(3, west).bind(4, east);
    std::vector<Candidate> found;
    while (query->step()) {
        const double metres =
            flight::greatCircleMetres(latitude, longitude, query->real(1), query->real(2));
        if (metres <= kSiteRadiusMetres)
            found.push_back({query->integer(0), metres, query->text(3) == "suggestion"});
    }
    return found;
}

}  // namespace

std::string_view originText(SiteOrigin origin) {
    switch (origin) {
        case SiteOrigin::Pilot:
            return "pilot";
        case SiteOrigin::File:
            return "file";
        case SiteOrigin::Suggestion:
            break;
    }
    return "suggestion";
}

SiteOrigin siteOriginOf(std::string_view text) {
    if (text == "pilot") return SiteOrigin::Pilot;
    if (text == "file") return SiteOrigin::File;
    return SiteOrigin::Suggestion;
}

std::optional<std::int64_t> nearestSite(Database& database, double latitude, double longitude) {
    const std::vector<Candidate> found = sitesAround(database, latitude, longitude);
    if (found.empty()) return std::nullopt;
    // Known sites before suggestions, then the nearest, then the older.
    return std::min_element(found.begin(), found.end(),
                            [](const Candidate& a, const Candidate& b) {
                                if (a.suggestion != b.suggestion) return !a.suggestion;
                                if (a.metres != b.metres) return a.metres < b.metres;
                                return a.id < b.id;
                            })
        ->id;
}

std::optional<std::int64_t> siteForTakeOff(Database& database, double latitude, double longitude,
                                           const std::string& headerSite) {
    if (const auto site = nearestSite(database, latitude, longitude)) return site;
    if (headerSite.empty()) return std::nullopt;
    return addSite(database, headerSite, latitude, longitude, SiteOrigin::Suggestion);
}

std::int64_t addSite(Database& database, const std::string& name, double latitude, double longitude,
                     SiteOrigin origin) {
    database.cached("INSERT INTO site (name, latitude, longitude, origin) VALUES (?, ?, ?, ?)")
        ->bind(1, name)
        .bind(2, latitude)
        .bind(3, longitude)
        .bind(4, originText(origin))
        .run();
    return database.lastInsertId();
}

void assignSites(Database& database) {
    struct TakeOff {
        std::int64_t id;
        double latitude, longitude;
        std::string headerSite;
    };
    std::vector<TakeOff> takeOffs;
    {
        Statement all(database,
                      "SELECT id, takeoff_lat, takeoff_lon, header_site FROM flight"
                      " WHERE site_by_pilot = 0 AND takeoff_lat IS NOT NULL ORDER BY id");
        while (all.step())
            takeOffs.push_back({all.integer(0), all.real(1), all.real(2), all.text(3)});
    }
    // Suggestions keep their numbers: one that still names a take-off stays.
    for (const TakeOff& t : takeOffs) {
        const auto site = siteForTakeOff(database, t.latitude, t.longitude, t.headerSite);
        database.cached("UPDATE flight SET site_id = ? WHERE id = ?")
            ->bind(1, site)
            .bind(2, t.id)
            .run();
    }
    database.exec(
        "DELETE FROM site WHERE origin = 'suggestion' AND id NOT IN"
        " (SELECT site_id FROM flight WHERE site_id IS NOT NULL)");
}

}  // namespace qr::logbook
