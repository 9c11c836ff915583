// log import PATH... and log rebuild [--into NEW] [PATH...]: filling the book, one line per
// file (or flight of a download) as it goes, then the scores of the new flights.
#include <filesystem>
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/LogCommand.h"
#include "cli/LogFormat.h"

namespace qr::cli {

namespace {

// Reports each file on standard output as soon as it is in the book (or not).
class ImportReporter {
public:
    ImportReporter(CliContext& context, logbook::Logbook& book) : context_(context), book_(book) {
        if (!context_.outIsTerminal()) context_.out() << logtext::importReportHeader();
    }

    void operator()(const logbook::FileReport& report) {
        std::optional<logbook::FlightRow> flight;
        if (report.outcome != logbook::AddResult::Outcome::NotRead)
            flight = book_.flight(report.flight);
        context_.out() << logtext::importReportLine(report, flight, context_.outIsTerminal())
                       << std::flush;
    }

private:
    CliContext& context_;
    logbook::Logbook& book_;
};

// The summary on standard error; exit 3 when a file could not be read.
int finish(CliContext& context, const logbook::ImportTotals& totals, const std::string& book,
           bool scores) {
    context.note("Flugbuch " + book + ": " + logbook::text::importTotalsText(totals));
    if (scores) scoreFlights(context, book);
    if (totals.notRead == 0) return kDone;
    context.note(std::to_string(totals.notRead) + (totals.notRead == 1
                                                       ? " Datei konnte nicht gelesen werden"
                                                       : " Dateien konnten nicht gelesen werden"));
    return kFileFailed;
}

int runImport(CliContext& context, const CommandArgs& args) {
    if (args.positional.empty())
        throw UsageError("'log import' braucht eine Datei oder einen Ordner");
    const auto book = openLogbook(context, true);
    ImportReporter reporter(context, *book);
    const logbook::ImportTotals totals = book->importPaths(args.positional, std::ref(reporter));
    return finish(context, totals, book->path(), !args.has("--no-scores"));
}

int runRebuild(CliContext& context, const CommandArgs& args) {
    std::unique_ptr<logbook::Logbook> book;
    if (const auto into = args.value("--into")) {
        // A fresh book: the old one (perhaps damaged) is not opened at all.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(*into, error)))
            throw RefusedError("Die Datei " + *into +
                               " existiert bereits; --into braucht einen neuen Namen");
        book = std::make_unique<logbook::Logbook>(*into);
    } else {
        book = openLogbook(context, true);
    }
    ImportReporter reporter(context, *book);
    const logbook::ImportTotals totals =
        book->rebuild(context.archiveFolder(), args.positional, std::ref(reporter));
    return finish(context, totals, book->path(), !args.has("--no-scores"));
}

}  // namespace

LogSubcommand logImport() {
    return {
        "import",
        "import [--no-scores] PFAD...",
        "IGC-Dateien und Ordner (mit Unterordnern) ins Flugbuch übernehmen",
        "Übernimmt jede IGC-Datei der PFADE ins Flugbuch; in Ordnern (samt Unterordnern)\n"
        "jede Datei *.igc, gleich welcher Logger sie schrieb (Zeilenenden CR LF, LF oder CR,\n"
        "mit oder ohne G-Record). Jede Datei wird gemeldet: neu, schon im Flugbuch (mit dem\n"
        "Flug, den sie enthält) oder nicht gelesen (mit dem Grund); eine schlechte Datei hält\n"
        "den Import nicht auf. Ein Flug ist derselbe, wenn erster und letzter B-Record und\n"
        "die Zahl der B-Records gleich sind: ein zweiter Import fügt nichts hinzu. Das Log\n"
        "eines zweiten Geräts vom selben Flug (gleicher UTC-Tag, Start höchstens 300 m und\n"
        "120 s entfernt) wird als zweiter Logger dieses Flugs geführt und nie doppelt\n"
        "gezählt. Danach werden die neuen Flüge gewertet (XContest und FFVL, auf allen\n"
        "Kernen).\n"
        "\n"
        "  --no-scores   die Wertungen nicht jetzt berechnen (der nächste Import holt sie nach)\n"
        "\n"
        "Exit-Status: 0 jede Datei gelesen oder schon da; 3 mindestens eine Datei nicht\n"
        "gelesen (die Zahl steht auf der Standardfehlerausgabe) oder das Flugbuch versagt.\n",
        {{"--no-scores", "", "die neuen Flüge nicht werten"}},
        runImport,
        Completion::File};
}

LogSubcommand logRebuild() {
    return {"rebuild",
            "rebuild [--into NEUE-DATEI] [--no-scores] [PFAD...]",
            "alles Berechnete neu ableiten, fehlende Downloads nachtragen",
            "Leitet alles Berechnete (Flugdaten, Fluggeräte der Schreibweisen, Startplätze,\n"
            "zweite Logger, Wertungen) aus den gespeicherten IGC-Bytes neu ab und übernimmt\n"
            "jeden Flug der vollständigen Downloads im Archiv und der PFADE, der noch fehlt. Was\n"
            "der Pilot eingab (Kommentare, zusammengelegte Fluggeräte, Namen der Startplätze),\n"
            "bleibt.\n"
            "\n"
            "  --into DATEI  ein neues Flugbuch in DATEI bauen (das bisherige, etwa ein\n"
            "                beschädigtes, wird nicht geöffnet); DATEI darf es noch nicht geben\n"
            "  --no-scores   die Wertungen nicht jetzt berechnen\n",
            {{"--into", "NEUE-DATEI", "ein neues Flugbuch", Completion::File},
             {"--no-scores", "", "die Flüge nicht werten"}},
            runRebuild,
            Completion::File};
}

}  // namespace qr::cli
