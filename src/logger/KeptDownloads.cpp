#include "logger/KeptDownloads.h"

#include "common/Errors.h"
#include "common/WholeFile.h"
#include "logger/DownloadArchive.h"
#include "logger/Evaluation.h"

namespace qr::archive {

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

bool holdsNoDownload(const Download& download) {
    return download.tracks.entries.empty() && !download.tracks.error;
}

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

std::optional<Download> newestDownload(const std::string& folder,
                                       const std::function<void(const std::string&)>& passedOver) {
    for (const std::string& path : archive::completeNewestFirst(folder)) {
        Download download = readDownload(path);
        if (!holdsNoDownload(download)) return download;
        if (passedOver) passedOver(path);
    }
    return std::nullopt;
}

}  // namespace qr::archive
