#include "logger/ExchangeAnswers.h"

#include <cstdio>

#include "logger/Evaluation.h"

namespace qr {

std::optional<DownloadShortfall> downloadShortfall(std::size_t receivedBytes, int dataflashUsed) {
    if (dataflashUsed <= 0) return std::nullopt;
    const auto units = static_cast<std::uint64_t>(dataflashUsed);
    const auto unit = static_cast<std::uint64_t>(kDataflashUnitBytes);
    const auto received = static_cast<std::uint64_t>(receivedBytes);
    if (received > (units - 1) * unit) return std::nullopt;
    return DownloadShortfall{received, units * unit};
}

std::string shortfallText(const DownloadShortfall& shortfall) {
    return "Download unvollständig: nur " + std::to_string(shortfall.received) + " von " +
           std::to_string(shortfall.announced) + " angekündigten Bytes empfangen";
}

std::string statusAnswerGaps(const LineBuffer& lines) {
    bool size = false;
    bool gliderId = false;
    for (int n = 1; n <= lines.count() && n <= lines.stored(); ++n) {
        size = size || containsIgnoringCase(lines.line(n), kDataflashMarker);
        gliderId = gliderId || containsIgnoringCase(lines.line(n), kGliderIdMarker);
    }
    if (size && gliderId) return {};
    if (!size && !gliderId)
        return "die Zeilen mit " + std::string(kDataflashMarker) + " und " +
               std::string(kGliderIdMarker) + " fehlen";
    return "die Zeile mit " + std::string(size ? kGliderIdMarker : kDataflashMarker) + " fehlt";
}

bool answerConfirms(const LineBuffer& lines, std::string_view confirmation) {
    for (int n = 1; n <= lines.count() && n <= lines.stored(); ++n)
        if (std::string_view(lines.line(n)).ends_with(confirmation)) return true;
    return false;
}

bool settingConfirmed(std::string_view answer, int address) {
    char confirmation[32];
    std::snprintf(confirmation, sizeof confirmation, "$PQVD,SET,%04X,OK\r\n", address & 0xFFFF);
    for (std::size_t end = answer.find("\r\n"); end != std::string_view::npos;
         end = answer.find("\r\n", end + 2))
        if (answer.substr(0, end + 2).ends_with(confirmation)) return true;
    return false;
}

}  // namespace qr
