#include "cli/LogFormat.h"

#include <cmath>
#include <cstdio>

#include "common/DateTime.h"
#include "flight/FactsText.h"

namespace qr::cli::logtext {

namespace {

using logbook::FlightRow;

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kUnixEpochDays = 25569;  // 1970-01-01 counted from 1899-12-30

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

std::string optionalNumber(const std::optional<double>& value, int decimals, bool terminal) {
    return value ? number(*value, decimals, terminal) : std::string();
}

std::string optionalInteger(const std::optional<int>& value, bool terminal) {
    return value ? number(*value, 0, terminal) : std::string();
}

// Points with "*" when the search ended before it proved them best, as the flight list shows.
std::string points(const std::optional<logbook::Score>& score, bool terminal) {
    if (!score) return {};
    return number(score->points, 2, terminal) + (score->optimal ? "" : "*");
}

std::string originWord(logbook::Origin origin) {
    switch (origin) {
        case logbook::Origin::Download:
            return "Download";
        case logbook::Origin::Save:
            return "gespeichert";
        case logbook::Origin::Import:
            break;
    }
    return "importiert";
}

std::string siteOriginWord(logbook::SiteOrigin origin) {
    switch (origin) {
        case logbook::SiteOrigin::Pilot:
            return "Pilot";
        case logbook::SiteOrigin::File:
            return "Datei";
        case logbook::SiteOrigin::Suggestion:
            break;
    }
    return "Vorschlag";
}

std::string position(const std::optional<logbook::PositionRow>& p, bool terminal) {
    if (!p) return {};
    std::string text = number(p->latitude, 5, terminal) + " " + number(p->longitude, 5, terminal);
    if (p->altitude) text += ", " + number(*p->altitude, 0, terminal) + " m";
    return text;
}

std::string utcTimestamp(std::int64_t seconds) {
    const std::int64_t t = seconds - floorDiv(seconds, kDay) * kDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(t / 3600),
                  static_cast<int>(t / 60 % 60), static_cast<int>(t % 60));
    return date(seconds) + "T" + text + "Z";
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string scoreType(const std::optional<logbook::Score>& score) {
    return score ? score->type : std::string();
}

}  // namespace

std::string number(double value, int decimals, bool terminal) {
    if (terminal) return flight::germanNumber(value, decimals);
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

TableRows flightListTable(const std::vector<FlightRow>& flights, bool terminal) {
    TableRows rows{{"Nr", "Datum", "Start", "Startplatz", "Fluggerät", "Dauer", "Max. Höhe",
                    "XC-Typ", "km", "Punkte", "Kommentar"}};
    for (const FlightRow& f : flights)
        rows.push_back({std::to_string(f.id), date(f.localTakeOff()), takeOffTime(f), siteText(f),
                        f.glider, hoursMinutes(f.durationSeconds),
                        optionalInteger(f.highestAltitude, terminal), scoreType(f.xcontest),
                        f.xcontest ? number(f.xcontest->km, 2, terminal) : std::string(),
                        points(f.xcontest, terminal), f.comment});
    return rows;
}

TableRows flightDetailsTable(const logbook::FlightDetails& f, bool terminal) {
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
    auto score = [terminal](const std::optional<logbook::Score>& s) -> std::string {
        if (!s) return "noch nicht berechnet";
        if (s->type.empty()) return "keine Wertung";
        return s->type + ", " + number(s->km, 2, terminal) + " km, " +
               number(s->points, 2, terminal) + " Punkte" +
               (s->optimal ? "" : " (Suche vor dem Beweis beendet)");
    };
    TableRows rows{{"Feld", "Wert"}};
    auto add = [&rows](std::string field, std::string value) {
        rows.push_back({std::move(field), std::move(value)});
    };
    add("Nr", std::to_string(f.id));
    if (f.sameAs)
        add("Gleicher Flug wie", "Flug " + std::to_string(*f.sameAs) + " (zweiter Logger)");
    for (const std::int64_t repeat : f.repeats)
        add("Zweiter Logger", "Flug " + std::to_string(repeat));
    add("Start", utcAndLocal(f.takeOffUtc));
    add("Landung", utcAndLocal(f.landingUtc));
    add("Dauer", hoursMinutes(f.durationSeconds));
    add("Startort", position(f.takeOff, terminal));
    add("Landeort", position(f.landing, terminal));
    add("Startplatz", siteText(f) + (f.siteId ? " [" + std::to_string(*f.siteId) + "]" : ""));
    add("Fluggerät", f.glider);
    add("Max. Höhe", f.highestAltitude ? number(*f.highestAltitude, 0, terminal) + " m" : "");
    add("Höhengewinn", number(f.altitudeGain, 0, terminal) + " m");
    add("Bestes Steigen", f.bestClimb ? number(*f.bestClimb, 1, terminal) + " m/s" : "");
    add("Größte Entfernung vom Start",
        f.largestDistance ? number(*f.largestDistance / 1000, 2, terminal) + " km" : "");
    add("Streckenlänge", number(f.trackLength / 1000, 2, terminal) + " km");
    add("XContest", score(f.xcontest));
    add("FFVL", score(f.ffvl));
    add("Kommentar", f.comment);
    add("Fluggerät im Header", f.headerGlider);
    add("Startplatz im Header", f.headerSite);
    add("IGC-Datei", number(static_cast<double>(f.igcSize), 0, terminal) + " Bytes (" +
                         originWord(f.igcOrigin) + "), SHA-256 " + f.igcSha256);
    for (const logbook::SourceRow& source : f.sources)
        add("Gesehen (" + originWord(source.origin) + ")", source.path);
    return rows;
}

TableRows statisticsTable(const std::vector<logbook::StatsRow>& stats, logbook::GroupBy by,
                          bool terminal) {
    const char* key = by == logbook::GroupBy::Year     ? "Jahr"
                      : by == logbook::GroupBy::Month  ? "Monat"
                      : by == logbook::GroupBy::Glider ? "Fluggerät"
                                                       : "Startplatz";
    TableRows rows{{key, "Flüge", "Stunden", "XContest-km", "XContest-Punkte", "Längster Flug",
                    "Beste Wertung"}};
    for (const logbook::StatsRow& s : stats)
        rows.push_back({s.total         ? "Summe"
                        : s.key.empty() ? "(unbekannt)"
                                        : s.key,
                        std::to_string(s.flights), hoursMinutes(s.seconds),
                        number(s.xcontestKm, 2, terminal), number(s.xcontestPoints, 2, terminal),
                        hoursMinutes(s.longestSeconds), number(s.bestPoints, 2, terminal)});
    return rows;
}

TableRows glidersTable(const std::vector<logbook::GliderRow>& gliders, bool) {
    TableRows rows{{"Nr", "Fluggerät", "Schreibweisen", "Flüge", "Stunden"}};
    for (const logbook::GliderRow& g : gliders) {
        std::string spellings;
        for (const std::string& s : g.spellings) spellings += (spellings.empty() ? "" : " | ") + s;
        rows.push_back({std::to_string(g.id), g.name, spellings, std::to_string(g.flights),
                        hoursMinutes(g.seconds)});
    }
    return rows;
}

TableRows sitesTable(const std::vector<logbook::SiteRow>& sites, bool terminal) {
    TableRows rows{{"Nr", "Startplatz", "Breite", "Länge", "Herkunft", "Flüge"}};
    for (const logbook::SiteRow& s : sites)
        rows.push_back({std::to_string(s.id), s.name, number(s.latitude, 5, terminal),
                        number(s.longitude, 5, terminal), siteOriginWord(s.origin),
                        std::to_string(s.flights)});
    return rows;
}

std::string flightsCsv(const std::vector<logbook::FlightDetails>& flights) {
    const std::vector<std::string> header = {"Nr",
                                             "Start (UTC)",
                                             "Landung (UTC)",
                                             "UTC-Versatz (min)",
                                             "Dauer (s)",
                                             "Start Breite",
                                             "Start Länge",
                                             "Starthöhe (m)",
                                             "Lande Breite",
                                             "Lande Länge",
                                             "Landehöhe (m)",
                                             "Max. Höhe (m)",
                                             "Höhengewinn (m)",
                                             "Bestes Steigen (m/s)",
                                             "Größte Entfernung vom Start (m)",
                                             "Streckenlänge (m)",
                                             "Fluggerät",
                                             "Startplatz",
                                             "Startplatz ist Vorschlag",
                                             "XContest-Typ",
                                             "XContest-km",
                                             "XContest-Punkte",
                                             "XContest bewiesen",
                                             "FFVL-Typ",
                                             "FFVL-km",
                                             "FFVL-Punkte",
                                             "FFVL bewiesen",
                                             "Kommentar",
                                             "Gleicher Flug wie",
                                             "SHA-256"};
    std::string csv;
    auto row = [&csv](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) csv += (i ? "," : "") + csvField(fields[i]);
        csv += "\r\n";
    };
    row(header);
    auto num = [](const std::optional<double>& v, int decimals) {
        return optionalNumber(v, decimals, false);
    };
    auto integer = [](const std::optional<int>& v) {
        return v ? std::to_string(*v) : std::string();
    };
    auto coordinate = [&num](const std::optional<logbook::PositionRow>& p, bool latitude) {
        return p ? num(latitude ? p->latitude : p->longitude, 6) : std::string();
    };
    auto scoreFields = [&num](const std::optional<logbook::Score>& s) {
        if (!s) return std::vector<std::string>(4);
        return std::vector<std::string>{s->type, num(s->km, 2), num(s->points, 2),
                                        s->optimal ? "ja" : "nein"};
    };
    for (const logbook::FlightDetails& f : flights) {
        std::vector<std::string> fields = {std::to_string(f.id),
                                           utcTimestamp(f.takeOffUtc),
                                           utcTimestamp(f.landingUtc),
                                           integer(f.utcOffsetMinutes),
                                           std::to_string(f.durationSeconds),
                                           coordinate(f.takeOff, true),
                                           coordinate(f.takeOff, false),
                                           integer(f.takeOff ? f.takeOff->altitude : std::nullopt),
                                           coordinate(f.landing, true),
                                           coordinate(f.landing, false),
                                           integer(f.landing ? f.landing->altitude : std::nullopt),
                                           integer(f.highestAltitude),
                                           std::to_string(f.altitudeGain),
                                           num(f.bestClimb, 1),
                                           num(f.largestDistance, 0),
                                           num(f.trackLength, 0),
                                           f.glider,
                                           f.site,
                                           f.site.empty()    ? ""
                                           : f.siteSuggested ? "ja"
                                                             : "nein"};
        for (const auto& field : scoreFields(f.xcontest)) fields.push_back(field);
        for (const auto& field : scoreFields(f.ffvl)) fields.push_back(field);
        fields.push_back(f.comment);
        fields.push_back(f.sameAs ? std::to_string(*f.sameAs) : "");
        fields.push_back(f.igcSha256);
        row(fields);
    }
    return csv;
}

std::string importReportHeader() {
    return "Datei\tErgebnis\tFlug\tDatum\tStart\tStartplatz\tHinweis\n";
}

std::string importReportLine(const logbook::FileReport& report,
                             const std::optional<FlightRow>& flight, bool terminal) {
    using Outcome = logbook::AddResult::Outcome;
    std::string where = report.path;
    if (report.track) where += " (Track " + std::to_string(report.track) + ")";
    std::string note = report.reason;
    if (report.outcome == Outcome::New && report.sameAs)
        note = "zweiter Logger von Flug " + std::to_string(*report.sameAs);
    if (terminal) {
        if (report.outcome == Outcome::NotRead)
            return "nicht gelesen: " + where + ": " + report.reason + "\n";
        std::string line = report.outcome == Outcome::New ? "neu: " : "schon im Flugbuch: ";
        line += where + " → Flug " + std::to_string(report.flight);
        if (flight) line += " (" + flightLabel(*flight) + ")";
        if (!note.empty()) line += ", " + note;
        return line + "\n";
    }
    const char* outcome = report.outcome == Outcome::New            ? "neu"
                          : report.outcome == Outcome::AlreadyThere ? "vorhanden"
                                                                    : "nicht gelesen";
    std::vector<std::string> fields{where, outcome};
    if (report.outcome != Outcome::NotRead && flight)
        fields.insert(fields.end(), {std::to_string(report.flight), date(flight->localTakeOff()),
                                     takeOffTime(*flight), siteText(*flight)});
    else
        fields.insert(fields.end(), 4, "");
    fields.push_back(note);
    return formatTable({fields}, false);
}

}  // namespace qr::cli::logtext
