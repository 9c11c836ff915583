#include "cli/LogFormat.h"

#include <cstdio>

namespace qr::cli::logtext {

namespace {

using logbook::FlightRow;

std::string optionalNumber(const std::optional<double>& value, int decimals, bool terminal) {
    return value ? number(*value, decimals, terminal) : std::string();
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

std::string utcTimestamp(std::int64_t seconds) {
    const std::int64_t t = (seconds % 86400 + 86400) % 86400;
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

}  // namespace

TableRows flightListTable(const std::vector<FlightRow>& flights, bool terminal) {
    using logbook::text::FlightColumn;
    TableRows rows(1);
    for (int c = 0; c < logbook::text::kFlightColumns; ++c)
        rows[0].emplace_back(logbook::text::columnTitle(static_cast<FlightColumn>(c)));
    for (const FlightRow& f : flights) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int c = 0; c < logbook::text::kFlightColumns; ++c)
            row.push_back(logbook::text::flightCell(f, static_cast<FlightColumn>(c), terminal));
    }
    return rows;
}

TableRows flightDetailsTable(const logbook::FlightDetails& f, bool terminal) {
    TableRows rows{{"Feld", "Wert"}};
    for (auto& [field, value] : logbook::text::detailRows(f, terminal))
        rows.push_back({std::move(field), std::move(value)});
    return rows;
}

TableRows statisticsTable(const std::vector<logbook::StatsRow>& stats, logbook::GroupBy by,
                          bool terminal) {
    return logbook::text::statisticsRows(stats, by, terminal);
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
    if (terminal) return logbook::text::importReportText(report, flight) + "\n";
    using Outcome = logbook::AddResult::Outcome;
    const char* outcome = report.outcome == Outcome::New            ? "neu"
                          : report.outcome == Outcome::AlreadyThere ? "vorhanden"
                                                                    : "nicht gelesen";
    std::vector<std::string> fields{logbook::text::importWhere(report), outcome};
    if (report.outcome != Outcome::NotRead && flight)
        fields.insert(fields.end(), {std::to_string(report.flight), date(flight->localTakeOff()),
                                     takeOffTime(*flight), siteText(*flight)});
    else
        fields.insert(fields.end(), 4, "");
    fields.push_back(logbook::text::importNote(report));
    return formatTable({fields}, false);
}

}  // namespace qr::cli::logtext
