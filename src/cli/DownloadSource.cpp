#include "cli/DownloadSource.h"

#include "cli/CliErrors.h"
#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "logger/DownloadArchive.h"

namespace qr::cli {

namespace {

// The records the split left out, for the download a command works on.
void noteLeftOut(CliContext& context, const Download& download) {
    for (const std::string& note : leftOutNotes(download.tracks))
        context.note(download.path + ": " + note);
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
    if (std::optional<Download> download = newestDownload(folder, [&](const std::string& path) {
            context.note("Ohne Tracks, übergangen: " + path);
        })) {
        context.note("Download: " + download->path);
        noteLeftOut(context, *download);
        return std::move(*download);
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
