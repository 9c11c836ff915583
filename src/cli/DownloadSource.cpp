#include "cli/DownloadSource.h"

#include "cli/CliErrors.h"
#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "common/WholeFile.h"
#include "logger/DownloadArchive.h"
#include "logger/Evaluation.h"

namespace qr::cli {

void evaluateInto(const std::string& bytes, Download& download) {
    NullEvaluationObserver quiet;
    LineBuffer received;
    const auto count = static_cast<std::size_t>(evaluateDownload(bytes, received, quiet));
    download.tracks = splitTracks(received.lines(), count, BadFixes::LeaveOut);
    if (leftOutNotes(download.tracks).empty()) {
        download.lines = std::move(received);
        return;
    }
    // The flights are written without the records left out.
    const std::vector<std::string> kept =
        linesWithoutLeftOut(received.lines(), count, download.tracks);
    for (std::size_t n = 0; n < kept.size(); ++n)
        download.lines.store(static_cast<int>(n) + 1, kept[n]);
    download.lines.setCount(static_cast<int>(kept.size()));
}

namespace {

// Reads and evaluates a download file; its path is named in a read error.
Download readDownload(const std::string& path) {
    Download download;
    download.path = path;
    try {
        evaluateInto(readWholeFile(path), download);
    } catch (const EInOutError& e) {
        throw EInOutError(e.code(), path + ": " + e.what());
    }
    return download;
}

// The records the split left out, for the download a command works on.
void noteLeftOut(CliContext& context, const Download& download) {
    for (const std::string& note : leftOutNotes(download.tracks))
        context.note(download.path + ": " + note);
}

// A file without a single track (empty, noise, not a download at all); one whose split
// stopped at a broken field says so itself.
bool holdsNoDownload(const Download& download) {
    return download.tracks.entries.empty() && !download.tracks.error;
}

}  // namespace

Download loadDownload(CliContext& context, const std::optional<std::string>& from) {
    if (from) {
        Download download = readDownload(*from);
        if (holdsNoDownload(download))
            throw EInOutError(0, *from + ": kein Download darin (keine Tracks)");
        const std::string name = from->substr(folderOf(*from).size());
        if (const auto key = archive::parseFileName(name);
            key && key->kind != archive::Kind::Complete)
            context.warn(*from + " ist ein " +
                         (key->kind == archive::Kind::Cut ? "abgebrochener oder unvollständiger"
                                                          : "fehlgeschlagener") +
                         " Download: seine Flüge können unvollständig sein");
        noteLeftOut(context, download);
        return download;
    }
    // The newest complete download that holds a track: one of noise (a wrong speed) or an
    // empty one never hides an older good one.
    const std::string folder = context.archiveFolder();
    for (const std::string& path : archive::completeNewestFirst(folder)) {
        Download download = readDownload(path);
        if (holdsNoDownload(download)) {
            context.note("Ohne Tracks, übergangen: " + path);
            continue;
        }
        context.note("Download: " + path);
        noteLeftOut(context, download);
        return download;
    }
    throw EInOutError(2, "Kein gespeicherter Download in " + folder +
                             " (erst 'quendarix-cli download', oder --from DATEI)");
}

int trackNumberOf(const std::string& n, const TrackList& tracks) {
    int number = 0;
    for (char c : n) {
        if (c < '0' || c > '9' || number > 100000) throw UsageError("Keine Tracknummer: " + n);
        number = number * 10 + (c - '0');
    }
    if (n.empty() || number < 1) throw UsageError("Keine Tracknummer: " + n);
    if (number > static_cast<int>(tracks.entries.size()))
        throw RefusedError("Track " + n + " gibt es nicht (der Download hat " +
                           std::to_string(tracks.entries.size()) + " Tracks)");
    return number;
}

}  // namespace qr::cli
