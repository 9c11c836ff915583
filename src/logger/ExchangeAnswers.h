#pragma once
// What a good answer of the logger looks like, for the front ends that judge it: whether a
// download is shorter than the status announced, whether a status answer names what the
// program reads from it, and whether a command's answer confirms it. Plain functions over
// the received bytes and the evaluated lines.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logger/LineBuffer.h"

namespace qr {

// A download that brought less than the status announced.
struct [[nodiscard]] DownloadShortfall {
    std::uint64_t received = 0;
    std::uint64_t announced = 0;  // DATAFLASH USED × 623
};

// The download of receivedBytes is short when a whole unit of the announced memory is
// missing: the figure is counted in units, so the last unit may be only partly used.
// Nothing when no size was announced (dataflashUsed <= 0) or the answer is long enough.
std::optional<DownloadShortfall> downloadShortfall(std::size_t receivedBytes, int dataflashUsed);

// "Download unvollständig: nur 1216 von 2492 angekündigten Bytes empfangen" (UTF-8).
std::string shortfallText(const DownloadShortfall& shortfall);

// What a status answer lacks of the two lines the program reads from it (the memory's size
// and the glider ID): "" when both are there, else e.g. "die Zeile mit GLIDERID fehlt".
std::string statusAnswerGaps(const LineBuffer& lines);

// The lines with which the logger confirms on, off and delete.
inline constexpr std::string_view kOnConfirmation = "$PQVD,ON,OK";
inline constexpr std::string_view kOffConfirmation = "$PQVD,OFF,OK";
inline constexpr std::string_view kDeleteConfirmation = "$PQVD,DEL,OK";

// Whether a line of the answer (lines 1 to the count) ends with the confirmation, such as
// "$PQVD,DEL,OK"; what stands before it on the line (noise of the line) does not count.
[[nodiscard]] bool answerConfirms(const LineBuffer& lines, std::string_view confirmation);

// Whether the answer to the settings sentence for this address confirms it: a line of the
// answer, ended by CR LF, ends with "$PQVD,SET," + four upper-case hex digits + ",OK".
[[nodiscard]] bool settingConfirmed(std::string_view answer, int address);

}  // namespace qr
