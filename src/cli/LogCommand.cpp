// log SUBCOMMAND ...: the flight book.
#include "cli/LogCommand.h"

#include <cerrno>
#include <chrono>
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "common/Errors.h"
#include "common/NewFile.h"
#include "logbook/LogbookSetting.h"
#include "logbook/ScoreWorker.h"
#include "settings/SettingsStore.h"

namespace qr::cli {

namespace {

// A damaged book names the way to a new one, whichever subcommand found it.
LogSubcommand withRebuildHint(LogSubcommand s) {
    s.run = [run = std::move(s.run)](CliContext& context, const CommandArgs& args) {
        try {
            return run(context, args);
        } catch (const logbook::LogbookError& e) {
            if (e.kind() != logbook::LogbookError::Kind::Damaged) throw;
            throw logbook::LogbookError(
                e.kind(), std::string(e.what()) +
                              ". Ein neues Flugbuch aus dem Download-Archiv und IGC-Ordnern baut"
                              " 'quendarix-cli --logbook NEUE-DATEI log rebuild --into"
                              " NEUE-DATEI [ORDNER...]'");
        }
    };
    return s;
}

const std::vector<LogSubcommand>& subcommands() {
    static const std::vector<LogSubcommand> table = [] {
        std::vector<LogSubcommand> all = {
            logImport(),  logList(),  logShow(),    logEdit(),   logStats(),
            logGliders(), logSites(), logRebuild(), logExport(),
        };
        for (LogSubcommand& s : all) s = withRebuildHint(std::move(s));
        return all;
    }();
    return table;
}

std::string logHelp() {
    std::string text =
        "Das Flugbuch: jeder Flug einmal, mit Dauer, Höhen, Wertung, Fluggerät, Startplatz und\n"
        "Kommentar, gefüllt aus Downloads, gespeicherten Dateien und importierten IGC-Dateien.\n"
        "Es liegt in ~/.local/share/QuendarixReader/flugbuch.sqlite (oder --logbook DATEI vor\n"
        "dem Befehl, oder [Flugbuch] Datei= in den Einstellungen).\n"
        "\n"
        "Unterbefehle (Hilfe: quendarix-cli log UNTERBEFEHL --help):\n";
    for (const LogSubcommand& s : subcommands()) {
        std::string line = "  " + s.name;
        line += std::string(line.size() < 12 ? 12 - line.size() : 1, ' ');
        text += line + s.summary + "\n";
    }
    return text;
}

}  // namespace

std::string logbookPath(CliContext& context) {
    if (context.options().logbook) return *context.options().logbook;
    return logbook::logbookPathOf(context.settings());
}

std::unique_ptr<logbook::Logbook> openLogbook(CliContext& context, bool create) {
    const std::string path = logbookPath(context);
    try {
        return std::make_unique<logbook::Logbook>(
            path,
            create ? logbook::Logbook::Open::CreateIfMissing : logbook::Logbook::Open::Existing);
    } catch (const logbook::LogbookError& e) {
        if (create || e.kind() != logbook::LogbookError::Kind::Access) throw;
        throw logbook::LogbookError(e.kind(), std::string(e.what()) +
                                                  " (ein Flugbuch entsteht mit 'quendarix-cli"
                                                  " log import ORDNER')");
    }
}

std::int64_t flightNumberOf(logbook::Logbook& book, const std::string& text) {
    std::int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || number > 1000000000)
            throw UsageError("Keine Flugnummer: " + text);
        number = number * 10 + (c - '0');
    }
    if (text.empty() || number < 1) throw UsageError("Keine Flugnummer: " + text);
    if (!book.flight(number))
        throw RefusedError("Flug " + text + " gibt es im Flugbuch " + book.path() + " nicht");
    return number;
}

void writeNewFile(CliContext& context, const std::string& path, std::string_view bytes) {
    if (path == "-") {
        context.out().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        context.out().flush();
        return;
    }
    qr::writeNewFile(path, bytes);
}

void scoreFlights(CliContext& context, const std::string& bookPath) {
    ProgressReport progress = context.progress();
    const auto start = std::chrono::steady_clock::now();
    logbook::ScoreWorker worker(bookPath, {}, [&](int done, int total) {
        progress.update(
            {static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total),
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
             "Flüge gewertet"});
    });
    if (worker.total() == 0) return;
    worker.wait();
    const auto error = worker.error();
    progress.finish(!error);
    if (error) context.warn(*error + " (die übrigen Wertungen folgen beim nächsten Import)");
}

Command logCommand() {
    return {"log",
            "log UNTERBEFEHL [ARGUMENTE]",
            "das Flugbuch: importieren, auflisten, auswerten",
            logHelp(),
            {},
            nullptr,
            Completion::None,
            subcommands()};
}

}  // namespace qr::cli
