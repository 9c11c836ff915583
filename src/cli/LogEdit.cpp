// log edit N, log gliders [--join A B], log sites [--rename ID NAME] [--import FILE]: what
// the pilot enters into the book.
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/LogCommand.h"
#include "cli/LogFormat.h"
#include "common/Errors.h"
#include "common/WholeFile.h"

namespace qr::cli {

namespace {

int runEdit(CliContext& context, const CommandArgs& args) {
    if (args.positional.size() != 1) throw UsageError("'log edit' braucht genau eine Flugnummer");
    const auto comment = args.value("--comment");
    const auto glider = args.value("--glider");
    const auto site = args.value("--site");
    if (!comment && !glider && !site)
        throw UsageError("'log edit' braucht --comment, --glider oder --site");
    if ((glider && glider->empty()) || (site && site->empty()))
        throw UsageError("Fluggerät und Startplatz brauchen einen Namen");
    const auto book = openLogbook(context, false);
    const std::int64_t id = flightNumberOf(*book, args.positional.front());
    if (comment) book->setComment(id, *comment);
    if (glider) book->setGlider(id, *glider);
    if (site) book->setSite(id, *site);
    context.out() << formatTable(
        logtext::flightListTable({*book->flight(id)}, context.outIsTerminal()),
        context.outIsTerminal());
    return kDone;
}

int runGliders(CliContext& context, const CommandArgs& args) {
    const auto book = openLogbook(context, false);
    if (const auto kept = args.value("--join")) {
        // --join A B: the second name is the positional argument after it.
        if (args.positional.size() != 1)
            throw UsageError("'log gliders --join' braucht zwei Fluggeräte: --join A B");
        book->joinGliders(*kept, args.positional.front());
    } else if (!args.positional.empty()) {
        throw UsageError("Unerwartetes Argument für 'log gliders': " + args.positional.front());
    }
    context.out() << formatTable(logtext::glidersTable(book->gliders(), context.outIsTerminal()),
                                 context.outIsTerminal());
    return kDone;
}

int runSites(CliContext& context, const CommandArgs& args) {
    const auto rename = args.value("--rename");
    const auto file = args.value("--import");
    if (rename && args.positional.size() != 1)
        throw UsageError("'log sites --rename' braucht Nummer und Namen: --rename NR NAME");
    if (!rename && !args.positional.empty())
        throw UsageError("Unerwartetes Argument für 'log sites': " + args.positional.front());
    const auto book = openLogbook(context, file.has_value());
    if (rename) {
        std::int64_t id = 0;
        for (const char c : *rename) {
            if (c < '0' || c > '9' || id > 1000000000)
                throw UsageError("Keine Startplatznummer: " + *rename);
            id = id * 10 + (c - '0');
        }
        if (rename->empty() || args.positional.front().empty())
            throw UsageError("'log sites --rename' braucht Nummer und Namen");
        book->renameSite(id, args.positional.front());
    }
    if (file) {
        std::string bytes;
        try {
            bytes = readWholeFile(*file);
        } catch (const EInOutError& e) {
            throw EInOutError(e.code(), *file + ": " + e.what());
        }
        const logbook::SiteFileReport report = book->importSites(bytes);
        context.note(*file + ": " + std::to_string(report.added) + " Startplätze neu, " +
                     std::to_string(report.alreadyThere) + " schon vorhanden, " +
                     std::to_string(report.notRead) + " ohne Namen oder Punkt");
    }
    context.out() << formatTable(logtext::sitesTable(book->sites(), context.outIsTerminal()),
                                 context.outIsTerminal());
    return kDone;
}

}  // namespace

LogSubcommand logEdit() {
    return {"edit",
            "edit N [--comment TEXT] [--glider GERÄT] [--site STARTPLATZ]",
            "Kommentar, Fluggerät oder Startplatz eines Flugs eintragen",
            "Trägt für Flug N ein, was der Pilot weiß. Ein Neuaufbau ('log rebuild') behält es.\n"
            "\n"
            "  --comment TEXT        der Kommentar (\"\" löscht ihn)\n"
            "  --glider GERÄT        das Fluggerät dieses Flugs, gleich was der Header sagt\n"
            "  --site STARTPLATZ     der Startplatz: ein bekannter dieses Namens, sonst ein neuer\n"
            "                        am Startort dieses Flugs, der auch jeden anderen Flug\n"
            "                        benennt, der höchstens 500 m davon startete\n",
            {{"--comment", "TEXT", "der Kommentar"},
             {"--glider", "GERÄT", "das Fluggerät dieses Flugs"},
             {"--site", "STARTPLATZ", "der Startplatz"}},
            runEdit};
}

LogSubcommand logGliders() {
    return {"gliders",
            "gliders [--join A B]",
            "Fluggeräte und ihre Schreibweisen; zusammenlegen",
            "Listet die Fluggeräte mit den Schreibweisen aus den IGC-Headern, der Zahl ihrer\n"
            "Flüge und ihren Stunden. Jede neue Schreibweise ist zuerst ein Fluggerät für sich.\n"
            "\n"
            "  --join A B   Fluggerät B (Nummer, Name oder Schreibweise) mit allen Schreibweisen\n"
            "               und Flügen zu A legen; Summen zählen dann A\n",
            {{"--join", "A", "Fluggerät B zu A legen"}},
            runGliders};
}

LogSubcommand logSites() {
    return {"sites",
            "sites [--rename NR NAME] [--import DATEI]",
            "Startplätze auflisten, benennen, aus einer Datei übernehmen",
            "Listet die Startplätze mit ihrer Herkunft: Pilot, Datei oder Vorschlag (der Name\n"
            "aus dem HFSIT-Header eines Flugs, bis der Pilot ihn bestätigt). Ein Start wird nach\n"
            "dem nächsten bekannten Startplatz im Umkreis von 500 m benannt. Das Programm bringt\n"
            "keine Startplätze mit.\n"
            "\n"
            "  --rename NR NAME   Startplatz NR heißt NAME (ein Vorschlag ist damit bestätigt);\n"
            "                     jeder Flug von dort trägt den Namen\n"
            "  --import DATEI     Startplätze aus einer GeoJSON-Datei (Point-Features mit der\n"
            "                     Eigenschaft \"name\") oder KML-Datei (Placemarks mit Point)\n",
            {{"--rename", "NR", "Startplatz NR umbenennen"},
             {"--import", "DATEI", "Startplätze aus GeoJSON oder KML", Completion::File}},
            runSites};
}

}  // namespace qr::cli
