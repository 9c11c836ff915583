// The solution of a score as GeoJSON, for a map. The texts are built by appending (optimised
// GCC 12 builds warn falsely on chains of string additions).
#include <cmath>
#include <cstdio>
#include <string>

#include "common/DateTime.h"
#include "xc/Score.h"

namespace qr::xc {
namespace {

void number(std::string& out, double value, const char* format = "%.7f") {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

void quoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

void coordinates(std::string& out, double latitude, double longitude) {
    out += '[';
    number(out, longitude);
    out += ',';
    number(out, latitude);
    out += ']';
}

void coordinates(std::string& out, const ScoredFix& f) {
    coordinates(out, f.latitude, f.longitude);
}

// A Fix::time as ISO 8601 in UTC: "2024-06-12T11:02:05Z" on the day it falls on, counted from
// the first fix's day; "11:02:05Z" when that day is not known.
std::string isoTime(int time, const std::optional<CivilDate>& firstDay) {
    const int days = static_cast<int>(std::floor(time / double(flight::kSecondsPerDay)));
    const int t = time - days * flight::kSecondsPerDay;
    char text[40];
    if (firstDay) {
        const CivilDate d =
            DecodeDate(EncodeDate(firstDay->year, firstDay->month, firstDay->day) + days);
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", d.year, d.month, d.day,
                      t / 3600, t / 60 % 60, t % 60);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d:%02dZ", t / 3600, t / 60 % 60, t % 60);
    }
    return text;
}

void opening(std::string& out, const std::string& id) {
    if (out.back() != '[') out += ",\n";
    out += "{\"type\":\"Feature\",\"id\":";
    quoted(out, id);
    out += ",\"properties\":{\"id\":";
    quoted(out, id);
}

void point(std::string& out, const std::string& id, const ScoredFix& f,
           const std::optional<CivilDate>& firstDay) {
    opening(out, id);
    out += ",\"r\":";
    out += std::to_string(f.index);
    out += ",\"time\":";
    quoted(out, isoTime(f.time, firstDay));
    out += "},\"geometry\":{\"type\":\"Point\",\"coordinates\":";
    coordinates(out, f);
    out += "}}";
}

void line(std::string& out, const std::string& id, const ScoredFix& a, const ScoredFix& b,
          double km) {
    opening(out, id);
    out += ",\"d\":";
    number(out, km, "%.2f");
    out += "},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
    coordinates(out, a);
    out += ',';
    coordinates(out, b);
    out += "]}}";
}

// The flight's fixes of validity "A" (those the score is made of) as a line, with the time of
// each point in "coordTimes"; nothing for fewer than two.
void trackLine(std::string& out, std::span<const flight::Fix> fixes,
               const std::optional<CivilDate>& firstDay) {
    std::string times, points;
    int count = 0;
    for (const flight::Fix& fix : fixes) {
        if (!fix.valid) continue;
        if (count++) {
            times += ',';
            points += ',';
        }
        quoted(times, isoTime(fix.time, firstDay));
        coordinates(points, fix.latitude, fix.longitude);
    }
    if (count < 2) return;
    opening(out, "track");
    out += ",\"coordTimes\":[";
    out += times;
    out += "]},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
    out += points;
    out += "]}}";
}

void property(std::string& out, const char* name, double value) {
    out += ",\"";
    out += name;
    out += "\":";
    number(out, value, "%.2f");
}

}  // namespace

std::string geoJson(const ScoreResult& r, std::span<const flight::Fix> track,
                    std::optional<CivilDate> firstDay) {
    std::string out = "{\"type\":\"FeatureCollection\",\"properties\":{\"rules\":";
    quoted(out, r.rules);
    out += ",\"type\":";
    quoted(out, r.type);
    out += ",\"code\":";
    quoted(out, r.code);
    property(out, "multiplier", r.multiplier);
    property(out, "distance", r.distanceKm);
    property(out, "score", r.points);
    property(out, "penalty", r.penaltyKm);
    out += ",\"optimal\":";
    out += r.optimal ? "true" : "false";
    out += ",\"fixesLeftOut\":";
    out += std::to_string(r.fixesLeftOut);
    out += "},\"features\":[";
    trackLine(out, track, firstDay);
    for (std::size_t i = 0; i < r.turnpoints.size(); ++i)
        point(out, "tp" + std::to_string(i), r.turnpoints[i], firstDay);
    if (r.start && r.finish) {
        point(out, "ep_start", *r.start, firstDay);
        point(out, "ep_finish", *r.finish, firstDay);
        std::vector<ScoredFix> path{*r.start};
        path.insert(path.end(), r.turnpoints.begin(), r.turnpoints.end());
        path.push_back(*r.finish);
        for (std::size_t i = 0; i + 1 < path.size() && i < r.legsKm.size(); ++i)
            line(out, "leg" + std::to_string(i), path[i], path[i + 1], r.legsKm[i]);
    } else if (r.turnpoints.size() == 3) {
        for (std::size_t i = 0; i < 3 && i < r.legsKm.size(); ++i)
            line(out, "leg" + std::to_string(i), r.turnpoints[i], r.turnpoints[(i + 1) % 3],
                 r.legsKm[i]);
    }
    if (r.closingIn && r.closingOut) {
        point(out, "cp_in", *r.closingIn, firstDay);
        point(out, "cp_out", *r.closingOut, firstDay);
        line(out, "closing", *r.closingIn, *r.closingOut, r.closingKm);
    }
    if (r.launch) point(out, "launch", *r.launch, firstDay);
    if (r.landing) point(out, "landing", *r.landing, firstDay);
    out += "]}\n";
    return out;
}

}  // namespace qr::xc
