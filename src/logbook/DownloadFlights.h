#pragma once
// The flights of a download answer as the flight book keeps them: each flight the track split
// finds, as the logger's own text of it (its A record, then the track's header and records
// as received, lines ended with CR LF).
#include <string>
#include <string_view>
#include <vector>

namespace qr::logbook {

struct LoggerFlight {
    int track = 0;    // as the track list numbers it, from 1
    std::string igc;  // the flight's text
};

// Evaluates the raw answer as the window does and splits it into flights; tracks without a
// fix are left out. A track whose own header has no date record gets the date the split
// carried over from the track before it, as an HFDTE line after its A record, so that the
// text alone says on which day it was flown.
std::vector<LoggerFlight> flightsOfDownload(std::string_view rawAnswer);

}  // namespace qr::logbook
