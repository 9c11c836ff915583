#pragma once
// A flight as the export files take it (KML, GPX). Plain C++.
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "flight/Fix.h"

namespace qr::xc {
struct ScoreResult;
}

namespace qr::exports {

struct ExportFlight {
    std::string name;                  // UTF-8, the flight's name in the file
    std::chrono::year_month_day date;  // the UTC day that Fix::time counts from
    std::span<const flight::Fix> fixes;
    const xc::ScoreResult* solution = nullptr;  // its figure goes into the KML file
};

// The day of an IGC file's "HFDTE" record (short or long form); none without a valid one.
[[nodiscard]] std::optional<std::chrono::year_month_day> igcDate(std::string_view igcText);

// Whether any of the flights has a fix that places it on the map (map/TrackPath.h).
bool anyPlacedFix(std::span<const ExportFlight> flights);

// Thrown by the file writers when no flight has a fix that places it: a file without a
// track would look like an export and hold nothing.
inline constexpr const char* kNothingToExportText =
    "Kein Flug mit Positionen: es gibt nichts zu exportieren.";

}  // namespace qr::exports
