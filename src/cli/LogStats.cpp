// log stats [--by year|month|glider|site]: the sums of the book.
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/LogCommand.h"
#include "cli/LogFormat.h"

namespace qr::cli {

namespace {

logbook::GroupBy groupOf(const std::string& text) {
    if (text == "year") return logbook::GroupBy::Year;
    if (text == "month") return logbook::GroupBy::Month;
    if (text == "glider") return logbook::GroupBy::Glider;
    if (text == "site") return logbook::GroupBy::Site;
    throw UsageError("Unbekannte Gruppierung für 'log stats': " + text +
                     " (year, month, glider oder site)");
}

int runStats(CliContext& context, const CommandArgs& args) {
    if (!args.positional.empty())
        throw UsageError("Unerwartetes Argument für 'log stats': " + args.positional.front());
    const logbook::GroupBy by = groupOf(args.value("--by").value_or("year"));
    const auto book = openLogbook(context, false);
    context.out() << formatTable(
        logtext::statisticsTable(book->statistics(by), by, context.outIsTerminal()),
        context.outIsTerminal());
    if (const int unscored = book->unscoredFlights())
        context.note("Noch ohne Wertung: " + std::to_string(unscored) +
                     (unscored == 1 ? " Flug" : " Flüge") + " (der nächste Import wertet sie)");
    return kDone;
}

}  // namespace

LogSubcommand logStats() {
    return {"stats",
            "stats [--by year|month|glider|site]",
            "Summen je Jahr, Monat, Fluggerät oder Startplatz",
            "Zeigt je Jahr (oder Monat, Fluggerät, Startplatz) und in der letzten Zeile für alle\n"
            "Flüge: Zahl der Flüge, Stunden (die genaue Summe der Flugdauern), XContest-km und\n"
            "-Punkte, den längsten Flug und die beste Wertung. Jahr und Monat gelten in der\n"
            "Ortszeit des Startorts; das Log eines zweiten Geräts zählt nie mit.\n"
            "\n"
            "  --by year|month|glider|site   die Gruppierung (ohne: year)\n",
            {{"--by", "year|month|glider|site", "Summen je Jahr, Monat, Fluggerät, Startplatz"}},
            runStats};
}

}  // namespace qr::cli
