#include "logbook/FlightText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/DateTime.h"
#include "flight/FactsText.h"

namespace qr::logbook::text {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kUnixEpochDays = 25569;  // 1970-01-01 counted from 1899-12-30

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

std::string originWord(Origin origin) {
    switch (origin) {
        case Origin::Download:
            return "Download";
        case Origin::Save:
            return "gespeichert";
        case Origin::Import:
            break;
    }
    return "importiert";
}

std::string position(const std::optional<PositionRow>& p, bool german) {
    if (!p) return {};
    std::string text = number(p->latitude, 5, german) + " " + number(p->longitude, 5, german);
    if (p->altitude) text += ", " + number(*p->altitude, 0, german) + " m";
    return text;
}

}  // namespace

std::string number(double value, int decimals, bool german) {
    if (german) return flight::germanNumber(value, decimals);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string hoursMinutes(std::int64_t seconds) {
    const std::int64_t minutes = (std::max<std::int64_t>(seconds, 0) + 30) / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
    return text;
}

std::string date(std::int64_t seconds) {
    const CivilDate d = DecodeDate(static_cast<double>(floorDiv(seconds, kDay) + kUnixEpochDays));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

std::string timeOfDay(std::int64_t seconds) {
    const std::int64_t t = seconds - floorDiv(seconds, kDay) * kDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(t / 3600),
                  static_cast<int>(t / 60 % 60));
    return text;
}

std::string takeOffTime(const FlightRow& flight) {
    return timeOfDay(flight.localTakeOff()) + (flight.utcOffsetMinutes ? "" : " UTC");
}

std::string siteText(const FlightRow& flight) {
    if (flight.site.empty()) return {};
    return flight.site + (flight.siteSuggested ? " (Vorschlag)" : "");
}

std::string flightLabel(const FlightRow& flight) {
    std::string label = date(flight.localTakeOff()) + " " + takeOffTime(flight);
    if (!flight.site.empty()) label += ", " + siteText(flight);
    return label;
}

std::string points(const std::optional<Score>& score, bool german) {
    if (!score) return {};
    return number(score->points, 2, german) + (score->optimal ? "" : "*");
}

std::string importTotalsText(const ImportTotals& totals) {
    return std::to_string(totals.added) + " neu, " + std::to_string(totals.alreadyThere) +
           " schon vorhanden, " + std::to_string(totals.notRead) + " nicht gelesen";
}

std::string_view columnTitle(FlightColumn column) {
    static constexpr std::string_view kTitles[kFlightColumns] = {
        "Nr",        "Datum",  "Start", "Startplatz", "Fluggerät", "Dauer",
        "Max. Höhe", "XC-Typ", "km",    "Punkte",     "Kommentar"};
    return kTitles[static_cast<int>(column)];
}

std::string flightCell(const FlightRow& f, FlightColumn column, bool german) {
    switch (column) {
        case FlightColumn::Number:
            return std::to_string(f.id);
        case FlightColumn::Date:
            return date(f.localTakeOff());
        case FlightColumn::TakeOff:
            return takeOffTime(f);
        case FlightColumn::Site:
            return siteText(f);
        case FlightColumn::Glider:
            return f.glider;
        case FlightColumn::Duration:
            return hoursMinutes(f.durationSeconds);
        case FlightColumn::HighestAltitude:
            return f.highestAltitude ? number(*f.highestAltitude, 0, german) : std::string();
        case FlightColumn::XcType:
            return f.xcontest ? f.xcontest->type : std::string();
        case FlightColumn::Km:
            return f.xcontest ? number(f.xcontest->km, 2, german) : std::string();
        case FlightColumn::Points:
            return points(f.xcontest, german);
        case FlightColumn::Comment:
            break;
    }
    return f.comment;
}

std::vector<std::pair<std::string, std::string>> detailRows(const FlightDetails& f, bool german) {
    auto utcAndLocal = [&f](std::int64_t utc) {
        std::string text = date(utc) + " " + timeOfDay(utc) + " UTC";
        if (f.utcOffsetMinutes) {
            const std::int64_t local = utc + *f.utcOffsetMinutes * 60;
            const int offset = std::abs(*f.utcOffsetMinutes);
            char zone[16];
            std::snprintf(zone, sizeof zone, "UTC%c%d:%02d", *f.utcOffsetMinutes < 0 ? '-' : '+',
                          offset / 60, offset % 60);
            text += ", " + timeOfDay(local) + " Ortszeit (" + zone + ")";
        }
        return text;
    };
    auto score = [german](const std::optional<Score>& s) -> std::string {
        if (!s) return "noch nicht berechnet";
        if (s->type.empty()) return "keine Wertung";
        return s->type + ", " + number(s->km, 2, german) + " km, " + number(s->points, 2, german) +
               " Punkte" + (s->optimal ? "" : " (Suche vor dem Beweis beendet)");
    };
    std::vector<std::pair<std::string, std::string>> rows;
    auto add = [&rows](std::string field, std::string value) {
        rows.emplace_back(std::move(field), std::move(value));
    };
    add("Nr", std::to_string(f.id));
    if (f.sameAs)
        add("Gleicher Flug wie", "Flug " + std::to_string(*f.sameAs) + " (zweiter Logger)");
    for (const std::int64_t repeat : f.repeats)
        add("Zweiter Logger", "Flug " + std::to_string(repeat));
    add("Start", utcAndLocal(f.takeOffUtc));
    add("Landung", utcAndLocal(f.landingUtc));
    add("Dauer", hoursMinutes(f.durationSeconds));
    add("Startort", position(f.takeOff, german));
    add("Landeort", position(f.landing, german));
    add("Startplatz", siteText(f) + (f.siteId ? " [" + std::to_string(*f.siteId) + "]" : ""));
    add("Fluggerät", f.glider);
    add("Max. Höhe", f.highestAltitude ? number(*f.highestAltitude, 0, german) + " m" : "");
    add("Höhengewinn", number(f.altitudeGain, 0, german) + " m");
    add("Bestes Steigen", f.bestClimb ? number(*f.bestClimb, 1, german) + " m/s" : "");
    add("Größte Entfernung vom Start",
        f.largestDistance ? number(*f.largestDistance / 1000, 2, german) + " km" : "");
    add("Streckenlänge", number(f.trackLength / 1000, 2, german) + " km");
    add("XContest", score(f.xcontest));
    add("FFVL", score(f.ffvl));
    add("Kommentar", f.comment);
    add("Fluggerät im Header", f.headerGlider);
    add("Startplatz im Header", f.headerSite);
    add("IGC-Datei", number(static_cast<double>(f.igcSize), 0, german) + " Bytes (" +
                         originWord(f.igcOrigin) + "), SHA-256 " + f.igcSha256);
    for (const SourceRow& source : f.sources)
        add("Gesehen (" + originWord(source.origin) + ")", source.path);
    return rows;
}

std::vector<std::vector<std::string>> statisticsRows(const std::vector<StatsRow>& stats, GroupBy by,
                                                     bool german) {
    const char* key = by == GroupBy::Year     ? "Jahr"
                      : by == GroupBy::Month  ? "Monat"
                      : by == GroupBy::Glider ? "Fluggerät"
                                              : "Startplatz";
    std::vector<std::vector<std::string>> rows{{key, "Flüge", "Stunden", "XContest-km",
                                                "XContest-Punkte", "Längster Flug",
                                                "Beste Wertung"}};
    for (const StatsRow& s : stats)
        rows.push_back({s.total         ? "Summe"
                        : s.key.empty() ? "(unbekannt)"
                                        : s.key,
                        std::to_string(s.flights), hoursMinutes(s.seconds),
                        number(s.xcontestKm, 2, german), number(s.xcontestPoints, 2, german),
                        hoursMinutes(s.longestSeconds), number(s.bestPoints, 2, german)});
    return rows;
}

std::string importWhere(const FileReport& report) {
    if (!report.track) return report.path;
    return report.path + " (Track " + std::to_string(report.track) + ")";
}

std::string importNote(const FileReport& report) {
    if (report.outcome == AddResult::Outcome::New && report.sameAs)
        return "zweiter Logger von Flug " + std::to_string(*report.sameAs);
    return report.reason;
}

std::string importReportText(const FileReport& report, const std::optional<FlightRow>& flight) {
    using Outcome = AddResult::Outcome;
    const std::string where = importWhere(report);
    if (report.outcome == Outcome::NotRead) return "nicht gelesen: " + where + ": " + report.reason;
    const std::string note = importNote(report);
    std::string line = report.outcome == Outcome::New ? "neu: " : "schon im Flugbuch: ";
    line += where + " → Flug " + std::to_string(report.flight);
    if (flight) line += " (" + flightLabel(*flight) + ")";
    if (!note.empty()) line += ", " + note;
    return line;
}

}  // namespace qr::logbook::text
