#include "export/ExportFlight.h"

#include "common/DateTime.h"
#include "common/Errors.h"
#include "common/Text.h"
#include "logger/TrackSplit.h"
#include "map/TrackPath.h"

namespace qr::exports {

std::optional<std::chrono::year_month_day> igcDate(std::string_view igcText) {
    using namespace std::chrono;
    for (std::size_t start = 0; start < igcText.size();) {
        std::size_t end = igcText.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = igcText.size();
        const std::string_view line = igcText.substr(start, end - start);
        start = end + 1;
        if (!startsWith(line, "HFDTE")) continue;
        try {
            const CivilDate date = DecodeDate(hfdteDate(line));
            return year{date.year} / month(static_cast<unsigned>(date.month)) /
                   day(static_cast<unsigned>(date.day));
        } catch (const EConvertError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool anyPlacedFix(std::span<const ExportFlight> flights) {
    for (const ExportFlight& flight : flights)
        if (!map::placedFixes(flight.fixes).empty()) return true;
    return false;
}

}  // namespace qr::exports
