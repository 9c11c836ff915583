#pragma once
// The flights of a kept download as save reads them: the raw answer evaluated and split into
// flights as after a download in the window, without the B records that do not convert; and
// which kept download is the newest one to read. Plain C++.
#include <functional>
#include <optional>
#include <string>

#include "logger/LineBuffer.h"
#include "logger/TrackSplit.h"

namespace qr::archive {

struct Download {
    std::string path;
    LineBuffer lines;
    TrackList tracks;
};

// The lines and flights of the raw bytes of a download answer, without the B records that
// do not convert (leftOutNotes(download.tracks) names them).
void evaluateInto(const std::string& bytes, Download& download);

// A file without a single track (empty, noise, not a download at all); one whose split
// stopped at a broken field says so itself.
bool holdsNoDownload(const Download& download);

// The newest complete download of the archive folder that holds a track: one of noise (a
// wrong speed) or an empty one never hides an older good one; each passed over is named to
// passedOver. None when there is no such download. Throws EInOutError naming a file that
// cannot be read, or the folder.
[[nodiscard]] std::optional<Download> newestDownload(
    const std::string& folder, const std::function<void(const std::string&)>& passedOver);

// Reads and evaluates a download file; its path is named in a read error.
Download readDownload(const std::string& path);

}  // namespace qr::archive
