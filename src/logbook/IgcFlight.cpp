#include "logbook/IgcFlight.h"

#include <cmath>

#include "common/DateTime.h"
#include "common/Errors.h"
#include "common/Text.h"
#include "flight/FlightFacts.h"
#include "flight/GreatCircle.h"
#include "flight/IgcLines.h"
#include "logbook/Sha256.h"
#include "logger/TrackSplit.h"

namespace qr::logbook {

namespace {

constexpr std::int64_t kUnixEpochDays = 25569;  // 1970-01-01 counted from 1899-12-30
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

// "HFDTE…", "HOGTY…", "HPSIT…": an H record of the three-letter subject, from any source.
bool isHeader(std::string_view line, std::string_view subject) {
    return line.size() >= 5 && line[0] == 'H' && line.substr(2, 3) == subject;
}

bool validUtf8Text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t before = i;
        if (nextCodePoint(text, i) == kUtf8Replacement &&
            text.substr(before, i - before) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

// What recorders write into a field nobody filled in ("?", "NKN", "not set") names nothing.
std::string named(std::string value) {
    static constexpr std::string_view kPlaceholders[] = {
        "none", "null", "nil", "unknown", "not set", "notset", "nkn", "n/a", "na", "xxx"};
    bool anyLetterOrDigit = false;
    for (const char c : value)
        anyLetterOrDigit |= (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                            (c >= 'a' && c <= 'z') || (c & 0x80) != 0;
    if (!anyLetterOrDigit) return {};
    for (const std::string_view placeholder : kPlaceholders)
        if (equalsIgnoringAsciiCase(value, placeholder)) return {};
    return value;
}

struct Header {
    std::string dateRecord;
    std::string glider;
    std::string site;
    std::optional<int> utcOffset;
};

Header headerOf(std::string_view igc) {
    Header header;
    bool gliderSeen = false, siteSeen = false, zoneSeen = false;
    flight::forEachLine(igc, [&](std::string_view line) {
        if (line.empty() || line[0] != 'H') return;
        if (header.dateRecord.empty() && isHeader(line, "DTE")) {
            header.dateRecord = std::string(line);
        } else if (!gliderSeen && isHeader(line, "GTY")) {
            header.glider = named(headerValue(line));
            gliderSeen = true;
        } else if (!siteSeen && isHeader(line, "SIT")) {
            header.site = named(headerValue(line));
            siteSeen = true;
        } else if (!zoneSeen && isHeader(line, "TZN")) {
            header.utcOffset = utcOffsetMinutes(headerValue(line));
            zoneSeen = true;
        }
    });
    return header;
}

// 00:00 UTC of the date record's day, in seconds since 1970.
std::int64_t dayStartUtc(const std::string& dateRecord) {
    if (dateRecord.empty()) throw UnreadableFlight("kein Datum (HFDTE)");
    try {
        const auto days = static_cast<std::int64_t>(std::llround(hfdteDate(dateRecord)));
        return (days - kUnixEpochDays) * 86400;
    } catch (const EConvertError&) {
        throw UnreadableFlight("ungültiges Datum: " + validUtf8(dateRecord));
    }
}

// Metres between two nearby fixes: fixes a few seconds apart are close enough for a flat
// earth at their mean latitude, which costs one cosine instead of the great circle's four
// trigonometric functions.
class HopMetres {
public:
    double operator()(const flight::Fix& a, const flight::Fix& b) {
        const double meanLatitude = 0.5 * (a.latitude + b.latitude);
        // The cosine changes by a few parts in a million over a hundredth of a degree.
        if (std::abs(meanLatitude - cosLatitude_) > 0.01) {
            cosLatitude_ = meanLatitude;
            cos_ = std::cos(meanLatitude * kDegreesToRadians);
        }
        double dLongitude = b.longitude - a.longitude;
        if (dLongitude > 180) dLongitude -= 360;
        if (dLongitude < -180) dLongitude += 360;
        const double x = dLongitude * kDegreesToRadians * cos_;
        const double y = (b.latitude - a.latitude) * kDegreesToRadians;
        const double metres = flight::kEarthRadiusMetres * std::sqrt(x * x + y * y);
        // A long hop (a gap in the log) is measured on the great circle.
        return metres < 10000
                   ? metres
                   : flight::greatCircleMetres(a.latitude, a.longitude, b.latitude, b.longitude);
    }

private:
    double cosLatitude_ = 1000;  // the latitude of cos_, none at first
    double cos_ = 1;
};

Position positionOf(const flight::Fix& fix, flight::AltitudeSource source) {
    return {fix.latitude, fix.longitude, flight::altitudeOf(fix, source)};
}

}  // namespace

std::string headerValue(std::string_view record) {
    const std::size_t colon = record.find(':');
    std::string_view value = colon != std::string_view::npos
                                 ? record.substr(colon + 1)
                                 : record.substr(std::min<std::size_t>(record.size(), 5));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return validUtf8Text(value) ? std::string(value) : latin1ToUtf8(value);
}

std::optional<int> utcOffsetMinutes(std::string_view value) {
    if (value.size() >= 3 && equalsIgnoringAsciiCase(value.substr(0, 3), "UTC"))
        value.remove_prefix(3);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    int sign = 1;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        sign = value.front() == '-' ? -1 : 1;
        value.remove_prefix(1);
    }
    auto number = [&value](int maxDigits) -> std::optional<int> {
        int n = 0, digits = 0;
        while (!value.empty() && value.front() >= '0' && value.front() <= '9' &&
               digits < maxDigits) {
            n = n * 10 + (value.front() - '0');
            value.remove_prefix(1);
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        return n;
    };
    const std::optional<int> hours = number(2);
    if (!hours) return std::nullopt;
    int minutes = 0;
    if (!value.empty() && value.front() == ':') {
        value.remove_prefix(1);
        const std::optional<int> m = number(2);
        if (!m || *m >= 60) return std::nullopt;
        minutes = *m;
    } else if (!value.empty() && (value.front() == '.' || value.front() == ',')) {
        value.remove_prefix(1);
        const std::size_t before = value.size();
        const std::optional<int> fraction = number(2);
        if (!fraction) return std::nullopt;
        minutes = before - value.size() == 1 ? *fraction * 6 : *fraction * 60 / 100;
    }
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (!value.empty()) return std::nullopt;
    const int total = *hours * 60 + minutes;
    if (total > 14 * 60) return std::nullopt;
    return sign * total;
}

DerivedFlight deriveFlight(std::string_view igc) {
    return deriveFlight(igc, flight::bRecordSummary(igc));
}

DerivedFlight deriveFlight(std::string_view igc, flight::BRecordSummary fingerprint) {
    DerivedFlight flight;
    flight.fingerprint = std::move(fingerprint);
    if (flight.fingerprint.count == 0) throw UnreadableFlight("keine B-Records");
    const std::vector<flight::Fix> fixes = flight::fixesOfIgcText(igc);
    if (fixes.empty()) throw UnreadableFlight("kein gültiger B-Record");
    const Header header = headerOf(igc);
    const std::int64_t day = dayStartUtc(header.dateRecord);

    const flight::FlightFacts facts = flight::flightFacts(fixes);
    flight.takeOffUtc = day + facts.takeOffTime;
    flight.landingUtc = day + facts.landingTime;
    flight.durationSeconds = facts.duration();
    flight.utcOffsetMinutes = header.utcOffset;
    flight.glider = header.glider;
    flight.site = header.site;
    if (const auto range = facts.altitude()) flight.highestAltitude = range->highest;
    flight.altitudeGain = facts.altitudeGain;
    flight.bestClimb = facts.greatestClimb;
    flight.largestDistance = facts.largestDistanceFromTakeOff;

    HopMetres hopMetres;
    const flight::Fix* previous = nullptr;
    for (const flight::Fix& fix : fixes) {
        if (!fix.valid || fix.time < facts.takeOffTime || fix.time > facts.landingTime) continue;
        if (!flight.takeOff) flight.takeOff = positionOf(fix, facts.source);
        flight.landing = positionOf(fix, facts.source);
        if (previous) flight.trackLength += hopMetres(*previous, fix);
        previous = &fix;
    }
    return flight;
}

PreparedIgc prepareIgc(std::string bytes,
                       const std::function<bool(const flight::BRecordSummary&)>& known) {
    PreparedIgc prepared;
    prepared.bytes = std::move(bytes);
    prepared.fingerprint = flight::bRecordSummary(prepared.bytes);
    if (prepared.fingerprint.count == 0) {
        prepared.unreadable = "keine B-Records";
        return prepared;
    }
    if (known && known(prepared.fingerprint)) return prepared;
    try {
        prepared.derived = deriveFlight(prepared.bytes, prepared.fingerprint);
        prepared.sha256 = hexDigest(sha256(prepared.bytes));
    } catch (const UnreadableFlight& e) {
        prepared.unreadable = e.what();
    }
    return prepared;
}

}  // namespace qr::logbook
