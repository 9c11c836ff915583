// log list, log show N [--igc FILE] [--map FILE.png], log export (--csv FILE | --kml FILE
// N... | --gpx FILE N...): reading the book.
#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "cli/CliErrors.h"
#include "cli/LogCommand.h"
#include "cli/LogFormat.h"
#include "cli/ScoreExports.h"
#include "logbook/BookFlight.h"
#include "map/TrackPath.h"

namespace qr::cli {

namespace {

int yearOf(const std::string& text) {
    int year = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || year > 9999) throw UsageError("Kein Jahr: " + text);
        year = year * 10 + (c - '0');
    }
    if (text.empty() || year < 1) throw UsageError("Kein Jahr: " + text);
    return year;
}

int runList(CliContext& context, const CommandArgs& args) {
    if (!args.positional.empty())
        throw UsageError("Unerwartetes Argument für 'log list': " + args.positional.front());
    logbook::ListFilter filter;
    if (const auto year = args.value("--year")) filter.year = yearOf(*year);
    filter.glider = args.value("--glider");
    filter.site = args.value("--site");
    const auto book = openLogbook(context, false);
    context.out() << formatTable(
        logtext::flightListTable(book->flights(filter), context.outIsTerminal()),
        context.outIsTerminal());
    return kDone;
}

int runShow(CliContext& context, const CommandArgs& args) {
    if (args.positional.size() != 1) throw UsageError("'log show' braucht genau eine Flugnummer");
    const auto book = openLogbook(context, false);
    const std::int64_t id = flightNumberOf(*book, args.positional.front());
    const auto igc = args.value("--igc");
    const auto map = args.value("--map");
    if (igc) {
        writeNewFile(context, *igc, book->igcBytes(id).value_or(std::string()));
        if (*igc != "-") context.note(*igc);
    }
    if (map) {
        const logbook::BookFlight flight = logbook::bookFlight(*book, id, true);
        if (map::placedFixes(flight.fixes).empty())
            throw RefusedError("Flug " + std::to_string(id) +
                               " hat keine Positionen: es gibt keine Karte");
        writeFlightMapFile(context, *map, flight.fixes, *flight.solution);
        context.note(*map);
    }
    if (igc || map) return kDone;
    context.out() << formatTable(
        logtext::flightDetailsTable(*book->flight(id), context.outIsTerminal()),
        context.outIsTerminal());
    return kDone;
}

// The flights named for a KML or GPX file, each once, in the order given.
std::vector<logbook::BookFlight> chosenFlights(logbook::Logbook& book,
                                               const std::vector<std::string>& numbers) {
    if (numbers.empty())
        throw UsageError("'log export --kml/--gpx' braucht Flugnummern (log list nennt sie)");
    std::vector<std::int64_t> ids;
    for (const std::string& n : numbers) {
        const std::int64_t id = flightNumberOf(book, n);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    std::vector<logbook::BookFlight> flights;
    for (const std::int64_t id : ids) flights.push_back(logbook::bookFlight(book, id, true));
    return flights;
}

int runExport(CliContext& context, const CommandArgs& args) {
    const auto csv = args.value("--csv");
    const auto kml = args.value("--kml");
    const auto gpx = args.value("--gpx");
    if (!csv && !kml && !gpx)
        throw UsageError("'log export' braucht --csv, --kml oder --gpx DATEI");
    if (csv && (kml || gpx))
        throw UsageError(
            "'log export': --csv (alle Flüge) oder --kml/--gpx (die genannten), nicht"
            " beides");
    const auto book = openLogbook(context, false);
    if (csv) {
        if (!args.positional.empty())
            throw UsageError("Unerwartetes Argument für 'log export --csv': " +
                             args.positional.front());
        logbook::ListFilter all;
        all.secondRecorders = true;
        std::vector<logbook::FlightDetails> flights;
        for (const logbook::FlightRow& row : book->flights(all))
            if (auto details = book->flight(row.id)) flights.push_back(std::move(*details));
        writeNewFile(context, *csv, logtext::flightsCsv(flights));
        if (*csv != "-") context.note(*csv + ": " + std::to_string(flights.size()) + " Flüge");
        return kDone;
    }
    const std::vector<logbook::BookFlight> flights = chosenFlights(*book, args.positional);
    const std::string count =
        ": " + std::to_string(flights.size()) + (flights.size() == 1 ? " Flug" : " Flüge");
    // Both documents first: a flight that cannot be exported leaves no file behind.
    std::vector<std::pair<std::string, std::string>> files;
    try {
        if (kml)
            files.emplace_back(*kml, logbook::exportDocument(logbook::ExportFormat::Kml, flights));
        if (gpx)
            files.emplace_back(*gpx, logbook::exportDocument(logbook::ExportFormat::Gpx, flights));
    } catch (const std::invalid_argument& e) {
        throw RefusedError(e.what());
    }
    for (const auto& [path, document] : files) {
        writeNewFile(context, path, document);
        if (path != "-") context.note(path + count);
    }
    return kDone;
}

}  // namespace

LogSubcommand logList() {
    return {"list",
            "list [--year JAHR] [--glider GERÄT] [--site STARTPLATZ]",
            "die Flüge auflisten",
            "Listet die Flüge in der Reihenfolge, in der sie geflogen wurden: Nummer, Datum und\n"
            "Startzeit in der Ortszeit des Startorts (\"UTC\" dahinter, wenn der Logger keine\n"
            "Zeitzone angab), Startplatz (\"(Vorschlag)\" für einen Namen aus dem IGC-Header, den\n"
            "der Pilot noch nicht bestätigt hat), Fluggerät, Dauer, größte Höhe, XContest-Typ,\n"
            "-km und -Punkte (\"*\": die Suche endete vor dem Beweis) und Kommentar. Logs zweiter\n"
            "Geräte stehen nicht in der Liste (siehe 'log show').\n"
            "\n"
            "  --year JAHR          nur Flüge dieses Jahres\n"
            "  --glider GERÄT       nur Flüge dieses Fluggeräts (Name, Schreibweise oder Nummer)\n"
            "  --site STARTPLATZ    nur Flüge von diesem Startplatz (Name oder Nummer)\n",
            {{"--year", "JAHR", "nur die Flüge dieses Jahres"},
             {"--glider", "GERÄT", "nur die Flüge dieses Fluggeräts"},
             {"--site", "STARTPLATZ", "nur die Flüge von diesem Startplatz"}},
            runList};
}

LogSubcommand logShow() {
    return {"show",
            "show N [--igc DATEI] [--map DATEI.png]",
            "einen Flug zeigen, seine IGC-Datei oder seine Karte schreiben",
            "Zeigt alles, was das Flugbuch über Flug N weiß: Start und Landung (UTC und\n"
            "Ortszeit), Orte und Höhen, Höhengewinn, bestes Steigen, größte Entfernung vom\n"
            "Start, Streckenlänge, die Wertungen nach XContest und FFVL, Fluggerät, Startplatz,\n"
            "Kommentar, woher der Flug kam und wo er gesehen wurde.\n"
            "\n"
            "  --igc DATEI       die gespeicherten IGC-Bytes des Flugs unverändert in DATEI\n"
            "                    schreiben (\"-\": Standardausgabe)\n"
            "  --map DATEI.png   die Karte des Flugs mit seiner XContest-Lösung als PNG, wie das\n"
            "                    Flugbuch-Fenster sie zeigt (Kacheln nur mit [Karte] Online=TRUE)\n"
            "\n"
            "Eine vorhandene Datei wird nicht ersetzt.\n",
            {{"--igc", "DATEI", "die IGC-Datei des Flugs schreiben", Completion::File},
             {"--map", "DATEI.png", "die Karte des Flugs als PNG", Completion::File}},
            runShow};
}

LogSubcommand logExport() {
    return {"export",
            "export (--csv DATEI | --kml DATEI N... | --gpx DATEI N...)",
            "Flüge als CSV-, KML- oder GPX-Datei",
            "  --csv DATEI      jeden Flug (auch die Logs zweiter Geräte, mit der Nummer ihres\n"
            "                   Flugs) als Zeile einer CSV-Datei: Komma als Trenner,\n"
            "                   Dezimalpunkt, Zeiten in UTC (ISO 8601)\n"
            "  --kml DATEI N... die Flüge N... als KML für Google Earth: Track mit Zeiten zum\n"
            "                   Abspielen, nach Steigen gefärbt und zum Boden gezogen, die\n"
            "                   Wendepunkte der XContest-Wertung, Start und Landung\n"
            "  --gpx DATEI N... die Flüge N... als GPX 1.1, ein Track-Segment je Flug\n"
            "\n"
            "--kml und --gpx gehen zusammen. Höhen sind die GNSS-Höhen. Eine vorhandene Datei\n"
            "wird nicht ersetzt; \"-\" schreibt auf die Standardausgabe.\n",
            {{"--csv", "DATEI", "alle Flüge als CSV-Datei", Completion::File},
             {"--kml", "DATEI", "die Flüge N... als KML-Datei", Completion::File},
             {"--gpx", "DATEI", "die Flüge N... als GPX-Datei", Completion::File}},
            runExport};
}

}  // namespace qr::cli
