#pragma once
// log: the flight book from the command line. Each subcommand lives beside its kind
// (LogImport.cpp: import, rebuild; LogList.cpp: list, show, export; LogEdit.cpp: edit,
// gliders, sites; LogStats.cpp: stats); this is what they share.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliContext.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "logbook/Logbook.h"

namespace qr::cli {

// A subcommand of log: a Command whose synopsis follows "log " in its help.
using LogSubcommand = Command;

LogSubcommand logImport();
LogSubcommand logList();
LogSubcommand logShow();
LogSubcommand logEdit();
LogSubcommand logStats();
LogSubcommand logGliders();
LogSubcommand logSites();
LogSubcommand logRebuild();
LogSubcommand logExport();

// The book of --logbook, else of the settings ([Flugbuch] Datei), else the default one.
std::string logbookPath(CliContext& context);
// Opens it; a missing book is made only when `create` (the commands that fill it).
std::unique_ptr<logbook::Logbook> openLogbook(CliContext& context, bool create);

// The flight number of a text ("17"). Throws UsageError for anything but a number and
// RefusedError when the book has no such flight.
std::int64_t flightNumberOf(logbook::Logbook& book, const std::string& text);

// Writes bytes as a new file, complete or absent, never in place of an existing one ("-":
// standard output). Throws EInOutError.
void writeNewFile(CliContext& context, const std::string& path, std::string_view bytes);

// Scores the flights that have none, with progress on standard error; a failure of the book
// is a warning (the scores follow another time).
void scoreFlights(CliContext& context, const std::string& bookPath);

}  // namespace qr::cli
