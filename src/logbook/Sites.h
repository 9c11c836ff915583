#pragma once
// Launch sites. A take-off is named by the nearest known site within kSiteRadiusMetres: a
// site the pilot named or one of an imported site file first; a suggestion (from the HFSIT
// value of a flight taken off there, until the pilot confirms it by naming it) only where
// there is none of those. A take-off far from every site, of a flight whose header names a
// site, becomes a suggestion of that name.
#include <cstdint>
#include <optional>
#include <string>

#include "logbook/Sqlite.h"

namespace qr::logbook {

inline constexpr double kSiteRadiusMetres = 500;

enum class SiteOrigin { Pilot, File, Suggestion };
std::string_view originText(SiteOrigin origin);  // "pilot", "file", "suggestion"
SiteOrigin siteOriginOf(std::string_view text);

// The nearest site within the radius of the point, by the order above; none when none.
[[nodiscard]] std::optional<std::int64_t> nearestSite(Database& database, double latitude,
                                                      double longitude);

// The site a take-off at the point is named by: nearestSite, or else a new suggestion
// named headerSite (none when headerSite is empty).
[[nodiscard]] std::optional<std::int64_t> siteForTakeOff(Database& database, double latitude,
                                                         double longitude,
                                                         const std::string& headerSite);

std::int64_t addSite(Database& database, const std::string& name, double latitude, double longitude,
                     SiteOrigin origin);

// Every flight whose site the pilot did not choose takes the site its take-off is named by
// now (in the order the flights came); suggestions that no flight is named by any more are
// dropped.
void assignSites(Database& database);

}  // namespace qr::logbook
