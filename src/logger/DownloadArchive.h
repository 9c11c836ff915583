#pragma once
// The archive of kept downloads: every evaluated download answer is kept, as the raw bytes
// received, in $XDG_DATA_HOME/QuendarixReader/downloads/ under the local date and time and
// a running number the archive keeps ("2026-12-10_143012_000007.qvd"). A download cut off
// or short ends in ".cut.qvd", one that holds no track in ".failed.qvd". Files are complete
// or absent, and nothing is ever deleted or replaced.
//
// The running number orders the downloads: a clock set wrong, a change of time zone or the
// hour that repeats in autumn cannot make an older download look newer. Names from before
// the number ("2026-12-10_143012.qvd", "…-2.qvd") stay readable and count as older than
// every numbered one, ordered among themselves by their date and time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qr::archive {

// The local date and time a download is named after.
struct Stamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

Stamp localStampNow();

// What a kept download is.
enum class Kind {
    Complete,  // as announced: flights are read from it
    Cut,       // cut off, interrupted, or shorter than the status announced
    Failed,    // complete but without a track (noise of a wrong speed, say)
};

// The folder, with a final '/': "<xdgDataHome>/QuendarixReader/downloads/", or below
// "<home>/.local/share" when xdgDataHome is empty or not absolute (as the XDG rules say).
std::string folderFor(std::string_view xdgDataHome, std::string_view home);

// The folder for this process's environment (XDG_DATA_HOME, HOME).
std::string defaultFolder();

// The file name for a stamp and running number (from 1), e.g. "2026-12-10_143012_000007.qvd".
std::string fileName(const Stamp& stamp, std::uint64_t sequence, Kind kind);

// What a name of the archive says, for ordering; nullopt for any other name (hidden
// temporary files among them). Ordered oldest first.
struct NameKey {
    std::uint64_t sequence = 0;  // 0 for a name from before the running number
    std::string stamp;           // "2026-12-10_143012"
    int number = 1;              // old names: 1 for the plain name, n for "-n"
    Kind kind = Kind::Complete;
    bool operator<(const NameKey& other) const;
};
[[nodiscard]] std::optional<NameKey> parseFileName(std::string_view name);

// Writes the bytes as a new file of the folder (created when missing), numbered after the
// highest number there, and returns its path. Throws EInOutError with the file layer's
// text, and what is wrong with the folder when that can be told ("… ist kein Ordner");
// nothing is left then.
std::string keep(const std::string& folder, std::string_view bytes, const Stamp& stamp, Kind kind);

// The complete downloads of the folder, newest first; none when the folder does not exist.
// Throws EInOutError when the folder cannot be read.
std::vector<std::string> completeNewestFirst(const std::string& folder);

// What keeps a folder from taking a new file, in words ("… ist kein Ordner", "eine Schleife
// symbolischer Links", "schreibgeschütztes Dateisystem", ...); "" when nothing is found.
[[nodiscard]] std::string folderProblem(const std::string& folder);

}  // namespace qr::archive
