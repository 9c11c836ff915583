// log list, log show N [--igc FILE], log export --csv FILE: reading the book.
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/LogCommand.h"
#include "cli/LogFormat.h"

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
    if (const auto igc = args.value("--igc")) {
        writeNewFile(context, *igc, book->igcBytes(id).value_or(std::string()));
        if (*igc != "-") context.note(*igc);
        return kDone;
    }
    context.out() << formatTable(
        logtext::flightDetailsTable(*book->flight(id), context.outIsTerminal()),
        context.outIsTerminal());
    return kDone;
}

int runExport(CliContext& context, const CommandArgs& args) {
    const auto path = args.value("--csv");
    if (!path) throw UsageError("'log export' braucht --csv DATEI");
    if (!args.positional.empty())
        throw UsageError("Unerwartetes Argument für 'log export': " + args.positional.front());
    const auto book = openLogbook(context, false);
    logbook::ListFilter all;
    all.secondRecorders = true;
    std::vector<logbook::FlightDetails> flights;
    for (const logbook::FlightRow& row : book->flights(all))
        if (auto details = book->flight(row.id)) flights.push_back(std::move(*details));
    writeNewFile(context, *path, logtext::flightsCsv(flights));
    if (*path != "-") context.note(*path + ": " + std::to_string(flights.size()) + " Flüge");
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
            "show N [--igc DATEI]",
            "einen Flug zeigen oder seine IGC-Datei schreiben",
            "Zeigt alles, was das Flugbuch über Flug N weiß: Start und Landung (UTC und\n"
            "Ortszeit), Orte und Höhen, Höhengewinn, bestes Steigen, größte Entfernung vom\n"
            "Start, Streckenlänge, die Wertungen nach XContest und FFVL, Fluggerät, Startplatz,\n"
            "Kommentar, woher der Flug kam und wo er gesehen wurde.\n"
            "\n"
            "  --igc DATEI   die gespeicherten IGC-Bytes des Flugs unverändert in DATEI schreiben\n"
            "                (eine vorhandene Datei wird nicht ersetzt; \"-\": Standardausgabe)\n",
            {{"--igc", "DATEI", "die IGC-Datei des Flugs schreiben", Completion::File}},
            runShow};
}

LogSubcommand logExport() {
    return {"export",
            "export --csv DATEI",
            "alle Flüge als CSV-Datei",
            "Schreibt jeden Flug (auch die Logs zweiter Geräte, mit der Nummer ihres Flugs) als\n"
            "Zeile einer CSV-Datei: Komma als Trenner, Dezimalpunkt, Zeiten in UTC (ISO 8601).\n"
            "Eine vorhandene Datei wird nicht ersetzt; \"-\" schreibt auf die Standardausgabe.\n",
            {{"--csv", "DATEI", "alle Flüge als CSV-Datei", Completion::File}},
            runExport};
}

}  // namespace qr::cli
