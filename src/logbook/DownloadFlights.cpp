#include "logbook/DownloadFlights.h"

#include <cmath>
#include <cstdio>

#include "common/DateTime.h"
#include "common/Text.h"
#include "logger/Evaluation.h"
#include "logger/LineBuffer.h"
#include "logger/TrackSplit.h"

namespace qr::logbook {

namespace {

std::string dateRecordOf(TDateTime first) {
    const CivilDate date = DecodeDate(std::floor(first));
    char text[16];
    std::snprintf(text, sizeof text, "HFDTE%02d%02d%02d", date.day, date.month, date.year % 100);
    return text;
}

}  // namespace

std::vector<LoggerFlight> flightsOfDownload(std::string_view rawAnswer) {
    LineBuffer buffer;
    NullEvaluationObserver quiet;
    const int count = evaluateDownload(std::string(rawAnswer), buffer, quiet);
    const std::vector<std::string>& lines = buffer.lines();
    const TrackList tracks = splitTracks(lines, static_cast<std::size_t>(count));

    std::vector<LoggerFlight> flights;
    for (const TrackEntry& entry : tracks.entries) {
        if (entry.empty() || entry.firstLine < 2 || entry.lastLine > lines.size()) continue;
        bool dated = false;
        for (std::size_t n = entry.firstLine; n <= entry.lastLine && !dated; ++n)
            dated = startsWith(lines[n - 1], "HFDTE");
        std::string igc = lines[entry.firstLine - 2] + "\r\n";
        if (!dated && entry.first != 0) igc += dateRecordOf(entry.first) + "\r\n";
        for (std::size_t n = entry.firstLine; n <= entry.lastLine; ++n)
            igc += lines[n - 1] + "\r\n";
        flights.push_back({entry.track, std::move(igc)});
    }
    return flights;
}

}  // namespace qr::logbook
