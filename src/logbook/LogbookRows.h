#pragma once
// What the flight book gives and takes: plain values, no database in sight.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/Sites.h"

namespace qr::logbook {

// Where a flight's bytes came from.
enum class Origin { Download, Save, Import };
std::string_view originText(Origin origin);  // "download", "save", "import"
Origin originOf(std::string_view text);

struct [[nodiscard]] AddResult {
    enum class Outcome { New, AlreadyThere, NotRead };
    Outcome outcome = Outcome::NotRead;
    std::int64_t flight = 0;             // New and AlreadyThere: the flight's number
    std::optional<std::int64_t> sameAs;  // New: the flight this log repeats (second recorder)
    std::string reason;                  // NotRead: why, in German
};

// One file of an import (or one flight of a download) and what became of it.
struct [[nodiscard]] FileReport : AddResult {
    std::string path;  // as given or found; for a download the archive file
    int track = 0;     // for a download: the flight's track number
};

struct ImportTotals {
    int added = 0;
    int alreadyThere = 0;
    int notRead = 0;
    void count(const AddResult& result);
};

struct Score {
    std::string type;  // German name of the shape, "" when nothing was scored
    double km = 0;
    double points = 0;
    bool optimal = false;  // proven: no solution scores more
};

struct ListFilter {
    std::optional<int> year;            // of the local take-off date
    std::optional<std::string> glider;  // name, spelling or number of the glider
    std::optional<std::string> site;    // name or number of the site
    bool secondRecorders = false;       // also the logs of second recorders
};

struct FlightRow {
    std::int64_t id = 0;
    std::int64_t takeOffUtc = 0;  // seconds since 1970
    std::int64_t landingUtc = 0;
    std::optional<int> utcOffsetMinutes;  // none: unknown, times are UTC
    int durationSeconds = 0;
    std::optional<int> highestAltitude;
    std::string glider;  // "" when unknown
    std::string site;    // "" when unknown
    bool siteSuggested = false;
    std::optional<Score> xcontest;
    std::optional<Score> ffvl;
    std::string comment;
    std::optional<std::int64_t> sameAs;

    // Local time of take-off and landing (the offset, or UTC), seconds since 1970.
    std::int64_t localTakeOff() const { return takeOffUtc + utcOffsetMinutes.value_or(0) * 60; }
    std::int64_t localLanding() const { return landingUtc + utcOffsetMinutes.value_or(0) * 60; }
};

struct PositionRow {
    double latitude = 0, longitude = 0;
    std::optional<int> altitude;
};

struct SourceRow {
    Origin origin = Origin::Import;
    std::string path;
    std::int64_t seenUtc = 0;
};

struct FlightDetails : FlightRow {
    std::optional<PositionRow> takeOff, landing;
    int altitudeGain = 0;
    std::optional<double> bestClimb;
    std::optional<double> largestDistance;
    double trackLength = 0;
    std::string headerGlider, headerSite;
    std::optional<std::int64_t> siteId;
    std::string igcSha256;
    std::int64_t igcSize = 0;
    Origin igcOrigin = Origin::Import;
    std::vector<SourceRow> sources;
    std::vector<std::int64_t> repeats;  // the logs of second recorders of this flight
};

enum class GroupBy { Year, Month, Glider, Site };

struct StatsRow {
    std::string key;  // "2024", "2024-06", the glider's or site's name; "" unknown
    bool total = false;
    int flights = 0;
    std::int64_t seconds = 0;  // the exact sum of the durations
    int scored = 0;            // flights with an XContest score
    double xcontestKm = 0;
    double xcontestPoints = 0;
    int longestSeconds = 0;
    double bestPoints = 0;
};

struct GliderRow {
    std::int64_t id = 0;
    std::string name;
    std::vector<std::string> spellings;
    int flights = 0;
    std::int64_t seconds = 0;
};

struct SiteRow {
    std::int64_t id = 0;
    std::string name;
    double latitude = 0, longitude = 0;
    SiteOrigin origin = SiteOrigin::Suggestion;
    int flights = 0;
};

struct [[nodiscard]] SiteFileReport {
    int added = 0;
    int alreadyThere = 0;
    int notRead = 0;  // features or placemarks without a name or a point
};

}  // namespace qr::logbook
