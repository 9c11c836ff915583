#pragma once
// The cross-country score of a flight: the entry points for the command line, the track
// list and the scoring tool.
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "flight/Fix.h"
#include "xc/Rules.h"
#include "xc/Spikes.h"

namespace qr::xc {

// The time a flight's score may take where a list waits for it (the track list, the flight
// list, the flight book); a longer search gives the best found, not proven optimal.
inline constexpr double kListTimeLimitSeconds = 5;

struct ScoreOptions {
    std::optional<double> maxTimeSeconds;  // then the best found, maybe not proven optimal
    // Score only the flights found in the log (the best of them); false: the whole log,
    // ground and all. A log of less than a minute is always scored whole.
    bool detectFlight = true;
    // Asked to stop, the search ends within milliseconds with the best found so far.
    std::stop_token stop;
};

struct ScoredFix {
    int index = 0;  // into the fixes given to score
    double latitude = 0, longitude = 0;
    int time = 0;  // as Fix::time
};

struct [[nodiscard]] ScoreResult {
    std::string rules;       // "XContest"
    std::string type;        // the league's name of the shape, "" when nothing was scored
    std::string code;        // "od", "tri", "fai"
    std::string germanType;  // "FAI-Dreieck (geschlossen)"
    std::string typeId;      // "closed_fai_triangle" (FlightType::id)
    double multiplier = 0;
    double distanceKm = 0;  // rounded to hundredths
    double points = 0;      // rounded to hundredths
    bool optimal = false;   // no solution scores more points
    std::vector<ScoredFix> turnpoints;
    std::vector<double> legsKm;  // free flight: start → tp1 → tp2 → tp3 → finish
    std::optional<ScoredFix> start, finish;          // free flight
    std::optional<ScoredFix> closingIn, closingOut;  // triangles
    double closingKm = 0, penaltyKm = 0;
    std::optional<ScoredFix> launch, landing;
    int fixesLeftOut = 0;  // GPS spikes the search passed over (see Spikes.h)
    double milliseconds = 0;
};

// GPS spikes (Spikes.h) are left out first and counted in the result.
// Throws std::invalid_argument for rules with more than eight kinds of triangle.
ScoreResult score(std::span<const flight::Fix> fixes, const Rules& rules,
                  const ScoreOptions& options = {});

// One tab-separated row: file, rules, type, km, points, "yes"/"no" (optimal), ms.
std::string scoreRow(const std::string& file, const ScoreResult& result);
// "XContest: 189,97 Punkte, FAI-Dreieck (geschlossen), 118,73 km"
std::string tooltipLine(const ScoreResult& result);
// The solution as a GeoJSON FeatureCollection: the track (the fixes scored, as a line with
// each point's time in "coordTimes"; none when no fixes are given), the turnpoints, the legs,
// the closing points or the start and finish, launch and landing; the score in its
// properties. Times are ISO 8601 in UTC, with the date when the day of the first fix is
// given ("2024-06-12T11:02:05Z"), the time alone otherwise ("11:02:05Z").
std::string geoJson(const ScoreResult& result, std::span<const flight::Fix> track = {},
                    std::optional<CivilDate> firstDay = std::nullopt);

}  // namespace qr::xc
