#include "logger/SaveNewFlights.h"

#include <algorithm>

#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "igc/IgcWriter.h"
#include "igc/IgcWriterContent.h"
#include "logger/SavedFlights.h"

namespace qr::archive {

namespace {

// " (…/46EHaMu1.igc)": the file the writer would have written, or "" when that cannot be told.
std::string intendedFile(const IgcWriteRequest& request) {
    try {
        const std::string path = freeIgcPath(request);
        return path.empty() ? std::string() : " (" + path + ")";
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

int flightsWithFixes(const Download& download) {
    int count = 0;
    for (const TrackEntry& entry : download.tracks.entries) count += !entry.empty();
    return count;
}

std::vector<SavedFlight> saveNewFlights(const Download& download, IgcWriteRequest request,
                                        const std::function<void(const SavedFlight&)>& each,
                                        const std::function<void()>& waiting,
                                        std::stop_token stop) {
    std::vector<int> all;
    for (const TrackEntry& entry : download.tracks.entries) all.push_back(entry.track);
    return saveNewFlights(download, std::move(request), all, each, waiting, std::move(stop));
}

std::vector<SavedFlight> saveNewFlights(const Download& download, IgcWriteRequest request,
                                        const std::vector<int>& tracks,
                                        const std::function<void(const SavedFlight&)>& each,
                                        const std::function<void()>& waiting,
                                        std::stop_token stop) {
    const std::vector<TDateTime> starts = download.tracks.startTable();
    request.lines = std::span<const std::string>(download.lines.lines());
    request.lineCount = download.lines.count();
    request.firstARecord = download.tracks.firstARecord;
    request.trackStarts = starts;
    const auto entryOf = [&](int track) -> const TrackEntry& {
        return download.tracks.entries.at(static_cast<std::size_t>(track - 1));
    };

    const FolderLock lock(request.header.saveDirectory, waiting);
    SavedFlightIndex saved(request.header.saveDirectory);
    std::vector<SavedFlight> outcomes;
    const auto meant = std::count_if(tracks.begin(), tracks.end(),
                                     [&](int track) { return !entryOf(track).empty(); });
    int written = 0, reached = 0;
    for (const int track : tracks) {
        if (stop.stop_requested()) break;
        const TrackEntry& entry = entryOf(track);
        SavedFlight outcome;
        outcome.track = entry.track;
        if (!entry.empty()) {
            ++reached;
            request.chosenIndex = entry.track - 1;
            const BRecordSummary flight = bRecordSummary(composeIgcContent(request).bytes);
            if (const std::optional<std::string> file = saved.find(flight)) {
                outcome.outcome = SavedFlight::Outcome::AlreadySaved;
                outcome.path = *file;
            } else {
                try {
                    outcome.path = writeIgcFile(request);
                } catch (const std::exception& e) {
                    // Those not reached count as meant to be written (whether saved or not).
                    throw EInOutError(
                        0, "Track " + std::to_string(entry.track) + " nicht gespeichert" +
                               intendedFile(request) + ": " + e.what() +
                               ". Geschrieben: " + std::to_string(written) + " von " +
                               std::to_string(written + meant - reached + 1) + " Flügen.");
                }
                outcome.outcome = SavedFlight::Outcome::Written;
                ++written;
                saved.add(outcome.path, flight);
            }
        }
        outcomes.push_back(outcome);
        if (each) each(outcome);
    }
    return outcomes;
}

}  // namespace qr::archive
