// save (--all | N...): flights of a download as signed .igc files, with the window's writer
// and signer.
#include <QFile>
#include <algorithm>
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/DownloadSource.h"
#include "cli/OutFolder.h"
#include "cli/RoundSteps.h"
#include "cli/SaveHeader.h"
#include "cli/SavedFlights.h"
#include "common/AppTitle.h"
#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "igc/IgcWriter.h"
#include "igc/IgcWriterContent.h"
#include "igc/uGRecDSA.h"
#include "logger/RegionalFormats.h"
#include "logger/SaveNewFlights.h"

namespace qr::cli {

namespace {

// The window's title goes into the L record, whichever front end writes the file.
constexpr const char* kWindowExecutable = "quendarix-reader";

std::string shownPath(const std::string& path) {
    return QFile::decodeName(path.c_str()).toStdString();
}

std::vector<int> chosenTracks(const CommandArgs& args, const TrackList& tracks) {
    if (args.has("--all")) {
        if (!args.positional.empty())
            throw UsageError("'save': --all oder Tracknummern, nicht beides");
        return allTracks(tracks);
    }
    if (args.positional.empty()) throw UsageError("'save' braucht --all oder Tracknummern");
    std::vector<int> chosen;
    for (const std::string& n : args.positional) {
        const int number = trackNumberOf(n, tracks);
        chosen.push_back(number);
    }
    return chosen;
}

int runSave(CliContext& context, const CommandArgs& parsed) {
    if (const auto out = parsed.value("--out"))
        requireOutFolder(*out, "--out", parsed.has("--mkdir"));
    const SaveHeader header = saveHeader(context.settings(), parsed);
    const Download download = loadDownload(context, parsed.value("--from"));
    const std::vector<int> chosen = chosenTracks(parsed, download.tracks);
    if (download.tracks.error) context.warn(download.path + ": " + download.tracks.error->what());
    BookEntries book(context);
    saveFlights(context, download, chosen, header, book);
    return download.tracks.error ? kFileFailed : kDone;
}

}  // namespace

std::vector<int> allTracks(const TrackList& tracks) {
    std::vector<int> all;
    for (const TrackEntry& e : tracks.entries) all.push_back(e.track);
    return all;
}

SaveTally saveFlights(CliContext& context, const Download& download, const std::vector<int>& chosen,
                      const SaveHeader& header, BookEntries& book) {
    const std::vector<TDateTime> starts = download.tracks.startTable();
    // The window's request and regional formats: the same bytes.
    IgcWriteRequest request = downloadWriteRequest(
        download.lines.valid(), download.tracks.firstARecord, starts, header.namesFromLogger,
        header.values, applicationTitle(kWindowExecutable));
    // The pauses of the signer give the window time to show; here they only cost time.
    SignerSeams seams;
    seams.pause = [](int) {};
    request.signer = [&seams](const std::string& path) { SignIgcFile(path, seams); };

    // Two saves into one folder at once: the second decides what is new once the first has
    // written its flights.
    const auto waiting = [&] {
        context.note("Warte, bis ein anderes 'save' in " + shownPath(header.values.saveDirectory) +
                     " fertig ist …");
    };
    SaveTally tally;
    const auto each = [&](const archive::SavedFlight& flight) {
        const std::string track = "Track " + std::to_string(flight.track);
        switch (flight.outcome) {
            case archive::SavedFlight::Outcome::Empty:
                context.note(track + ": leerer Track, abspeichern sinnlos!");
                break;
            case archive::SavedFlight::Outcome::AlreadySaved:
                context.note(track + " ist schon gespeichert: " + shownPath(flight.path));
                ++tally.alreadySaved;
                break;
            case archive::SavedFlight::Outcome::Written:
                ++tally.written;
                context.out() << shownPath(flight.path) << '\n' << std::flush;
                book.recordSavedFile(flight.path);
                break;
        }
    };
    archive::saveNewFlights(download, std::move(request), chosen, each, waiting);
    return tally;
}

Command saveCommand() {
    return {"save",
            "save (--all | N...) [--from DATEI] [--out ORDNER [--mkdir]] [--names-from-settings] "
            "[Kopfwerte]",
            "Flüge als signierte IGC-Dateien speichern",
            "Schreibt die Flüge N... (oder mit --all jeden Flug mit Fixes) des neuesten\n"
            "gespeicherten Downloads als IGC-Dateien, wie das Fenster sie schreibt: gleicher\n"
            "Dateiname, nie überschrieben, signiert. Ein Flug, der im Ordner schon in einer\n"
            ".igc-Datei steht (gleicher erster und letzter B-Record, gleich viele B-Records),\n"
            "wird mit einem Hinweis auf diese Datei übersprungen. Jeder geschriebene Pfad\n"
            "erscheint auf der Standardausgabe.\n"
            "\n"
            "  --from DATEI           ein gespeicherter Download (.qvd) statt des neuesten\n"
            "  --out ORDNER           Zielordner (sonst PFAD aus [IGC])\n"
            "  --mkdir                den Zielordner anlegen, wenn es ihn nicht gibt\n"
            "                         (mit allen fehlenden Ordnern darüber, wie mkdir -p)\n"
            "  --names-from-settings  Pilot, Glider-Typ und Glider-ID aus den Einstellungen\n"
            "                         statt vom Quendarix\n"
            "\n"
            "Kopfwerte (sonst aus [IGC] der Einstellungen):\n"
            "  --pilot TEXT  --glider-type TEXT  --glider-id TEXT  --competition-id TEXT\n"
            "  --class TEXT  --site TEXT  --pilot-id TEXT\n"
            "\n"
            "Unplausible Werte werden mit den Namen der Felder abgelehnt (Exit-Status 2).\n"
            "Kann ein Flug nicht geschrieben werden, endet save dort und nennt Track, Datei und\n"
            "wie viele Flüge geschrieben wurden (Exit-Status 3). Ein abgebrochener Download\n"
            "(….cut.qvd) wird nur mit --from gelesen, mit einer Warnung. Jede geschriebene\n"
            "Datei kommt ins Flugbuch (siehe log); kann es nicht geöffnet oder geschrieben\n"
            "werden, ist das eine Warnung und ändert den Exit-Status nicht.\n",
            withHeaderValueOptions(
                {{"--all", "", "jeden Flug mit Fixes"},
                 {"--from", "DATEI", "ein gespeicherter Download (.qvd)", Completion::File},
                 {"--out", "ORDNER", "Zielordner", Completion::Folder},
                 {"--mkdir", "", "den Zielordner anlegen"},
                 {"--names-from-settings", "", "Namen aus den Einstellungen statt vom Quendarix"}}),
            runSave};
}

}  // namespace qr::cli
