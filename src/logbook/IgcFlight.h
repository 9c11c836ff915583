#pragma once
// What the flight book reads from the bytes of one IGC file: the fingerprint, the header
// values it keeps (date, glider, site, time zone) and the facts of the flight, worked out by
// the flight cores. Plain functions over bytes; lines may end in CR LF, LF or CR.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "flight/BRecordSummary.h"

namespace qr::logbook {

// Bytes that hold no flight the book can keep; the text says why ("keine B-Records").
class UnreadableFlight : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Position {
    double latitude = 0;          // degrees, north positive
    double longitude = 0;         // degrees, east positive
    std::optional<int> altitude;  // metres, of the altitude source of the flight's facts
};

struct DerivedFlight {
    flight::BRecordSummary fingerprint;
    std::int64_t takeOffUtc = 0;  // seconds since 1970-01-01 00:00 UTC
    std::int64_t landingUtc = 0;
    int durationSeconds = 0;
    std::optional<int> utcOffsetMinutes;  // from HFTZN; none: unknown (times shown in UTC)
    std::optional<Position> takeOff;      // the first 3D fix from take-off on
    std::optional<Position> landing;      // the last 3D fix up to landing
    std::optional<int> highestAltitude;
    int altitudeGain = 0;
    std::optional<double> bestClimb;        // metres per second
    std::optional<double> largestDistance;  // metres from the take-off position
    double trackLength = 0;                 // metres from take-off to landing, fix to fix
    // The header's glider type and site (UTF-8); "" when missing or a placeholder ("?",
    // "NKN", "not set", ...).
    std::string glider;
    std::string site;
};

// Throws UnreadableFlight for bytes without a B record, without a valid fix or without a
// date record (HFDTE), or with a date that does not exist. The second form takes the
// fingerprint already worked out.
DerivedFlight deriveFlight(std::string_view igc);
DerivedFlight deriveFlight(std::string_view igc, flight::BRecordSummary fingerprint);

// An IGC text made ready for the book: all the work on its bytes that needs no database,
// done where it costs the book's writer nothing (on another thread, before the write lock).
struct PreparedIgc {
    std::string bytes;
    flight::BRecordSummary fingerprint;
    std::optional<DerivedFlight> derived;  // none for a flight the book had, or unreadable
    std::string sha256;                    // hexadecimal, with derived
    std::string unreadable;                // why the bytes hold no flight, or ""
};

// `known` says whether the book has a flight of that fingerprint: then the bytes are not
// worked on (the flight is "already there"). An empty `known` asks nothing.
PreparedIgc prepareIgc(std::string bytes,
                       const std::function<bool(const flight::BRecordSummary&)>& known = {});

// The offset of a time zone record's value in minutes: "2", "+2.00", "-3.5", "+05:30",
// "UTC+1" and the like; none for anything else or beyond ±14 hours.
[[nodiscard]] std::optional<int> utcOffsetMinutes(std::string_view value);

// The value of a header record: what follows its first ':' (or the three letters after
// "H?"), without blanks around it, as UTF-8 (bytes that are no UTF-8 are read as Latin-1).
std::string headerValue(std::string_view record);

}  // namespace qr::logbook
