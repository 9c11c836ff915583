#pragma once
// A flight of the book as its map and the export files take it: the fixes of its kept IGC
// bytes, the day they count from, and its XContest solution. The book keeps the score, not
// its figure, so the solution is worked out again, held to the scorer's time limit for lists.
// Plain C++.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flight/Fix.h"
#include "xc/Score.h"

namespace qr::logbook {

class Logbook;

struct BookFlight {
    std::int64_t id = 0;
    std::string name;                                 // "Flug 17, 2024-06-12 11:02, Hochalm"
    std::optional<std::chrono::year_month_day> date;  // of its HFDTE record
    std::vector<flight::Fix> fixes;
    std::optional<xc::ScoreResult> solution;  // none when not asked for
};

// Throws LogbookError for a number the book does not have.
BookFlight bookFlight(Logbook& book, std::int64_t id, bool withSolution);

// The XContest solution of the fixes, as the book's scores are found.
xc::ScoreResult xcontestSolution(std::span<const flight::Fix> fixes);

enum class ExportFormat { Kml, Gpx };

// The flights as one KML or GPX document. Throws std::invalid_argument naming a flight
// without a date record, and with exports::kNothingToExportText when no flight has a position.
std::string exportDocument(ExportFormat format, std::span<const BookFlight> flights);

}  // namespace qr::logbook
