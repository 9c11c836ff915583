// flights [--from FILE] [--barogram N --out FILE.png]: the flight list of the newest kept
// download or of a file, with each flight's facts and cross-country score.
#include <cerrno>
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/DownloadSource.h"
#include "cli/FlightTable.h"
#include "common/Text.h"
#include "flight/BarogramPng.h"
#include "flight/FactsText.h"
#include "flight/FlightFacts.h"
#include "logger/TrackFixes.h"
#include "xc/Parallel.h"
#include "xc/Score.h"

namespace qr::cli {

namespace {

// A flight's score is worked out for the list in at most the list's time, as in the window;
// a longer search shows the best score found, marked with "*".
constexpr double kScoreSecondsPerFlight = xc::kListTimeLimitSeconds;

// The fact and score cells of every track, worked out once for the table: for a person
// ("2.933 m", "12,12*"), or plain for a program ("2933", "12.12" and "no" in a column of its
// own).
std::vector<std::vector<std::string>> factAndScoreCells(const std::vector<std::string>& lines,
                                                        const TrackList& tracks, bool terminal) {
    std::vector<std::vector<std::string>> cells(tracks.entries.size());
    xc::ScoreOptions options;
    options.maxTimeSeconds = kScoreSecondsPerFlight;
    // The flights are scored side by side: the list is there when the slowest is done.
    xc::forEachOnCores(static_cast<int>(tracks.entries.size()), [&](int i) {
        const std::vector<flight::Fix> fixes =
            fixesOfTrack(lines, tracks.entries[static_cast<std::size_t>(i)]);
        const flight::FlightFacts facts = flight::flightFacts(fixes);
        std::vector<std::string> row =
            terminal ? flight::factColumns(facts) : flight::plainFactColumns(facts);
        std::optional<xc::ScoreResult> result;
        if (!fixes.empty()) result = xc::score(fixes, xc::xcontestRules(), options);
        if (terminal) {
            row.push_back(result ? flight::germanNumber(result->points, 2) +
                                       (result->optimal ? "" : "*")
                                 : "-");
        } else {
            row.push_back(result ? flight::plainNumber(result->points, 2) : "");
            row.push_back(result ? (result->optimal ? "yes" : "no") : "");
        }
        cells[static_cast<std::size_t>(i)] = std::move(row);
    });
    return cells;
}

std::vector<FlightColumn> allFlightColumns(const TrackList& tracks,
                                           const std::vector<std::vector<std::string>>& cells,
                                           bool terminal) {
    std::vector<FlightColumn> columns = standardFlightColumns();
    std::vector<std::string> headers =
        terminal ? flight::factColumnHeaders() : flight::plainFactColumnHeaders();
    headers.push_back(xc::xcontestRules().name + "-Punkte");
    if (!terminal) headers.push_back(xc::xcontestRules().name + " bewiesen");
    const std::size_t count = tracks.entries.size();
    for (std::size_t c = 0; c < headers.size(); ++c)
        columns.push_back({headers[c], [&cells, c, count](const TrackEntry& e) {
                               const auto i = static_cast<std::size_t>(e.track - 1);
                               return i < count ? cells[i][c] : std::string("-");
                           }});
    return columns;
}

[[nodiscard]] int writeBarogram(CliContext& context, const Download& download,
                                const std::string& number, const std::optional<std::string>& out) {
    if (!out || out->empty()) throw UsageError("'--barogram' braucht '--out DATEI.png'");
    const int track = trackNumberOf(number, download.tracks);
    const TrackEntry& entry = download.tracks.entries[static_cast<std::size_t>(track - 1)];
    if (entry.empty())
        throw RefusedError("Track " + std::to_string(track) + ": " + flight::kNoFixesText);
    const std::vector<flight::Fix> fixes = fixesOfTrack(download.lines.lines(), entry);
    const std::string title =
        flight::barogramTitle(track, isoDate(entry.first), flight::flightFacts(fixes));
    std::string error;
    if (!flight::writeBarogramPng(fixes, *out, error, 2, title))
        throw EInOutError(EIO, *out + ": " + error);
    context.out() << *out << '\n';
    return kDone;
}

int runFlights(CliContext& context, const CommandArgs& parsed) {
    if (!parsed.positional.empty())
        throw UsageError("Unerwartetes Argument für 'flights': " + parsed.positional.front());
    const Download download = loadDownload(context, parsed.value("--from"));
    if (const auto number = parsed.value("--barogram"))
        return writeBarogram(context, download, *number, parsed.value("--out"));
    context.out() << flightListText(download.lines.lines(), download.tracks,
                                    context.outIsTerminal());
    if (download.tracks.error) {
        // The flights before the failing record are listed, as the window lists them.
        context.note(download.path + ": " + download.tracks.error->what());
        return kFileFailed;
    }
    return kDone;
}

}  // namespace

std::string flightListText(const std::vector<std::string>& lines, const TrackList& tracks,
                           bool terminal) {
    const auto cells = factAndScoreCells(lines, tracks, terminal);
    return formatTable(flightTable(tracks, allFlightColumns(tracks, cells, terminal)), terminal);
}

Command flightsCommand() {
    return {"flights",
            "flights [--from DATEI] [--barogram N --out DATEI.png]",
            "die Flüge des neuesten Downloads auflisten",
            "Listet die Flüge des neuesten gespeicherten Downloads (oder der DATEI): Nummer,\n"
            "Datum, erster und letzter Fix (UTC), Anzahl der Fixes, Dauer, größte Höhe,\n"
            "Höhengewinn, größte Entfernung vom Start und die XContest-Punkte (mit \"*\", wenn\n"
            "die Suche nach der besten Wertung vor dem Beweis endete).\n"
            "\n"
            "Ist die Ausgabe kein Terminal, sind die Felder durch Tabulatoren getrennt, mit\n"
            "einer Kopfzeile, und für Programme lesbar: Datum JJJJ-MM-TT, Zeiten hh:mm:ss\n"
            "(UTC), Dauer in Sekunden, Höhen in m und Entfernungen in km als bloße Zahlen mit\n"
            "Dezimalpunkt (die Einheit steht im Kopf), die Punkte ohne \"*\" und daneben\n"
            "\"XContest bewiesen\" mit yes oder no; was ein Track nicht zeigt, bleibt leer.\n"
            "\n"
            "  --from DATEI      ein gespeicherter Download (.qvd) statt des neuesten\n"
            "  --barogram N      das Barogramm des Tracks N als PNG schreiben (mit --out),\n"
            "                    mit Nummer, Datum, Start und Landung als Titel\n"
            "  --out DATEI.png   die Bilddatei; eine vorhandene wird nicht ersetzt\n",
            {{"--from", "DATEI", "ein gespeicherter Download (.qvd)", Completion::File},
             {"--barogram", "N", "das Barogramm des Tracks N als PNG"},
             {"--out", "DATEI.png", "die Bilddatei", Completion::File}},
            runFlights};
}

}  // namespace qr::cli
