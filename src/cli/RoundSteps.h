#pragma once
// The two steps of the road from the logger to the files, as `download` and `save` take them
// and `watch` takes them one after the other.
#include <optional>
#include <string>
#include <vector>

#include "cli/BookEntries.h"
#include "cli/CliContext.h"
#include "cli/DownloadSource.h"
#include "cli/SaveHeader.h"

namespace qr::cli {

struct MemoryDownload {
    int status = 0;                       // the exit status download ends with
    std::optional<std::string> complete;  // the archive file of a complete download
};

// download: the status, then the track memory at the chosen speed, kept in the archive; the
// flights of a complete one go into the flight book; printFlights: the flight list on
// standard output. Throws what download reports (LoggerError, EInOutError).
MemoryDownload downloadMemory(CliContext& context, const std::optional<std::string>& rawPath,
                              bool printFlights);

struct SaveTally {
    int written = 0;
    int alreadySaved = 0;
};

// save: the chosen tracks of a download as signed files in the header's folder (each path
// on standard output), those saved before passed over with a note, each written file
// recorded in the flight book. Throws EInOutError when a file cannot be written.
SaveTally saveFlights(CliContext& context, const Download& download, const std::vector<int>& chosen,
                      const SaveHeader& header, BookEntries& book);

// Every track of a download, for save --all.
std::vector<int> allTracks(const TrackList& tracks);

}  // namespace qr::cli
