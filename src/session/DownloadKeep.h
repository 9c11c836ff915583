#pragma once
// What a download is kept as in the archive, decided once for both front ends: complete
// (its flights go into the flight book), cut, or failed. Plain C++.
#include <string>

#include "logger/DownloadArchive.h"

namespace qr {

// What the end of a download says about the answer.
struct DownloadEnd {
    bool evaluated = false;  // received whole and evaluated (not cut off or discarded)
    bool isShort = false;    // shorter than the DATAFLASH USED the status announced
    bool hasTracks = true;   // the split found a track (read with EmptyDownload::KeepAsFailed)
};

// What becomes of an evaluated download without a track. The window keeps it as complete,
// as its archive always has; the command line's download keeps it as failed, so that a
// track-less answer never becomes the newest complete download.
enum class EmptyDownload { KeepAsComplete, KeepAsFailed };

// Not evaluated: cut. Without a track: failed (KeepAsFailed only; noise of a wrong speed
// is short too). Short: cut. Otherwise complete.
archive::Kind keptKind(const DownloadEnd& end, EmptyDownload empty);

struct KeptDownload {
    std::string path;
    archive::Kind kind = archive::Kind::Complete;

    // Its flights belong in the flight book.
    bool complete() const { return kind == archive::Kind::Complete; }
};

// Keeps the raw answer in the archive folder under the local time now and the kind the
// policy gives. Throws EInOutError as archive::keep does.
KeptDownload keepInArchive(const std::string& folder, const std::string& raw,
                           const DownloadEnd& end, EmptyDownload empty);

}  // namespace qr
