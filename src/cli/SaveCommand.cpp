// save (--all | N...): flights of a download as signed .igc files, with the window's writer
// and signer.
#include <QFile>
#include <algorithm>
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/DownloadSource.h"
#include "cli/OutFolder.h"
#include "cli/SaveHeader.h"
#include "cli/SavedFlights.h"
#include "common/AppTitle.h"
#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "igc/IgcWriter.h"
#include "igc/IgcWriterContent.h"
#include "igc/uGRecDSA.h"
#include "logger/RegionalFormats.h"

namespace qr::cli {

namespace {

// The window's title goes into the L record, whichever front end writes the file.
constexpr const char* kWindowExecutable = "quendarix-reader";

std::string shownPath(const std::string& path) {
    return QFile::decodeName(path.c_str()).toStdString();
}

// " (…/46EHaMu1.igc)": the file the writer would have written, or "" when that cannot be told.
std::string intendedFile(const IgcWriteRequest& request) {
    try {
        const std::string path = freeIgcPath(request);
        return path.empty() ? std::string() : " (" + shownPath(path) + ")";
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<int> chosenTracks(const CommandArgs& args, const TrackList& tracks) {
    std::vector<int> chosen;
    if (args.has("--all")) {
        if (!args.positional.empty())
            throw UsageError("'save': --all oder Tracknummern, nicht beides");
        for (const TrackEntry& e : tracks.entries) chosen.push_back(e.track);
        return chosen;
    }
    if (args.positional.empty()) throw UsageError("'save' braucht --all oder Tracknummern");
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
    const FolderLock lock(header.values.saveDirectory, [&] {
        context.note("Warte, bis ein anderes 'save' in " + shownPath(header.values.saveDirectory) +
                     " fertig ist …");
    });
    SavedFlightIndex saved(header.values.saveDirectory);
    int written = 0;
    for (auto it = chosen.begin(); it != chosen.end(); ++it) {
        const int track = *it;
        const TrackEntry& entry = download.tracks.entries[static_cast<std::size_t>(track - 1)];
        if (entry.empty()) {
            context.note("Track " + std::to_string(track) + ": leerer Track, abspeichern sinnlos!");
            continue;
        }
        request.chosenIndex = track - 1;
        const BRecordSummary flight = bRecordSummary(composeIgcContent(request).bytes);
        if (const std::optional<std::string> file = saved.find(flight)) {
            context.note("Track " + std::to_string(track) +
                         " ist schon gespeichert: " + shownPath(*file));
            continue;
        }
        std::string path;
        try {
            path = writeIgcFile(request);
        } catch (const std::exception& e) {
            // Those not reached count as meant to be written (whether saved before or not).
            const auto rest = std::count_if(it, chosen.end(), [&](int t) {
                return !download.tracks.entries[static_cast<std::size_t>(t - 1)].empty();
            });
            throw EInOutError(0, "Track " + std::to_string(track) + " nicht gespeichert" +
                                     intendedFile(request) + ": " + e.what() +
                                     ". Geschrieben: " + std::to_string(written) + " von " +
                                     std::to_string(written + rest) + " Flügen.");
        }
        ++written;
        saved.add(path, flight);
        context.out() << shownPath(path) << '\n' << std::flush;
    }
    return download.tracks.error ? kFileFailed : kDone;
}

}  // namespace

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
            "(….cut.qvd) wird nur mit --from gelesen, mit einer Warnung.\n",
            {{"--all", "", "jeden Flug mit Fixes"},
             {"--from", "DATEI", "ein gespeicherter Download (.qvd)", Completion::File},
             {"--out", "ORDNER", "Zielordner", Completion::Folder},
             {"--mkdir", "", "den Zielordner anlegen"},
             {"--names-from-settings", "", "Namen aus den Einstellungen statt vom Quendarix"},
             {"--pilot", "TEXT", "Pilot"},
             {"--glider-type", "TEXT", "Glider-Typ"},
             {"--glider-id", "TEXT", "Glider-ID"},
             {"--competition-id", "TEXT", "Wettbewerbskennung"},
             {"--class", "TEXT", "Klasse"},
             {"--site", "TEXT", "Startplatz"},
             {"--pilot-id", "TEXT", "Kennung des Piloten"}},
            runSave};
}

}  // namespace qr::cli
