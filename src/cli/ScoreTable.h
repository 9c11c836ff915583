#pragma once
// The rows of "score": for a person, German words and numbers ("FAI-Dreieck", "118,73 km",
// "ja"); for a program, the flight type's identifier and plain numbers, the units in the
// header ("closed_fai_triangle", "118.73", "yes").
#include <string>
#include <vector>

#include "xc/Score.h"

namespace qr::cli {

std::vector<std::string> scoreTableHeader(bool terminal);
std::vector<std::string> scoreTableRow(const std::string& file, const xc::ScoreResult& result,
                                       bool terminal);

// "  free_flight  Freie Strecke" and so on, one line per identifier, for the help.
std::string flightTypeIdList();

}  // namespace qr::cli
