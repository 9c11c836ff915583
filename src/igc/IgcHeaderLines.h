#pragma once
// The header lines the writer adds for the values of the header dialog, and the IGC rule
// that limits every line. The writer writes these beginnings; the plausibility rule refuses
// a value that would make its line longer than the rule allows.
#include <cstddef>
#include <string_view>

namespace qr::igc {

// An IGC record is at most 76 characters, its CR LF not counted.
inline constexpr std::size_t kMaxRecordLength = 76;

inline constexpr std::string_view kPilotLine = "HOPLTPILOT: ";
inline constexpr std::string_view kGliderTypeLine = "HOGTYGLIDERTYPE: ";
inline constexpr std::string_view kGliderIdLine = "HOGIDGLIDERID: ";
inline constexpr std::string_view kCompetitionIdLine = "HOCIDCOMPETITIONID: ";
inline constexpr std::string_view kCompetitionClassLine = "HOCCLCOMPETITION CLASS: ";
inline constexpr std::string_view kSiteLine = "HOSITSite: ";

// The most characters a value may have after the beginning of its line.
constexpr std::size_t valueLimit(std::string_view lineStart) {
    return kMaxRecordLength - lineStart.size();
}

}  // namespace qr::igc
