#pragma once
// The download a command works on: the newest good one of the archive, or a given file,
// evaluated and split into flights as after a download in the window.
#include <optional>
#include <string>

#include "cli/CliContext.h"
#include "logger/KeptDownloads.h"
#include "logger/LineBuffer.h"
#include "logger/TrackSplit.h"

namespace qr::cli {

using archive::Download;
using archive::holdsNoDownload;
using archive::newestDownload;
using archive::readDownload;

// The download of --from, or the newest complete download of the archive that holds a
// track (named on standard error, as are those passed over). A --from file that the archive
// marks as cut or failed is read with a warning.
// Throws EInOutError when the file cannot be read or holds no track, and when the archive
// holds no such download (with a text saying where it looked).
// B records that do not convert are left out of the flights, with a note for each track
// that had some.
Download loadDownload(CliContext& context, const std::optional<std::string>& from);

// The flight list as flights and download print it: the standard columns, each flight's
// facts and its XContest points (lines: the line buffer the tracks were split from).
std::string flightListText(const std::vector<std::string>& lines, const TrackList& tracks,
                           bool terminal);

// The track that the text n names ("3"), from 1. Throws UsageError for anything but a
// number and RefusedError for a number beyond the download's tracks.
int trackNumberOf(const std::string& n, const TrackList& tracks);

}  // namespace qr::cli
