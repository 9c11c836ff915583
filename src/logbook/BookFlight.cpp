#include "logbook/BookFlight.h"

#include <stdexcept>

#include "export/ExportFlight.h"
#include "export/Gpx.h"
#include "export/Kml.h"
#include "logbook/FlightText.h"
#include "logbook/Logbook.h"

namespace qr::logbook {

BookFlight bookFlight(Logbook& book, std::int64_t id, bool withSolution) {
    const std::optional<FlightDetails> details = book.flight(id);
    const std::optional<std::string> igc = book.igcBytes(id);
    if (!details || !igc)
        throw LogbookError(LogbookError::Kind::Other,
                           "Flug " + std::to_string(id) + " gibt es im Flugbuch nicht");
    BookFlight flight;
    flight.id = id;
    flight.name = "Flug " + std::to_string(id) + ", " + text::flightLabel(*details);
    flight.date = exports::igcDate(*igc);
    flight.fixes = flight::fixesOfIgcText(*igc);
    if (withSolution && !flight.fixes.empty()) flight.solution = xcontestSolution(flight.fixes);
    return flight;
}

xc::ScoreResult xcontestSolution(std::span<const flight::Fix> fixes) {
    xc::ScoreOptions options;
    options.maxTimeSeconds = xc::kListTimeLimitSeconds;
    return xc::score(fixes, xc::xcontestRules(), options);
}

std::string exportDocument(ExportFormat format, std::span<const BookFlight> flights) {
    std::vector<exports::ExportFlight> files;
    for (const BookFlight& flight : flights) {
        if (!flight.date)
            throw std::invalid_argument(flight.name + ": kein gültiger Datumseintrag (HFDTE)");
        files.push_back({flight.name, *flight.date, flight.fixes,
                         flight.solution ? &*flight.solution : nullptr});
    }
    if (!exports::anyPlacedFix(files)) throw std::invalid_argument(exports::kNothingToExportText);
    return format == ExportFormat::Kml ? exports::kmlDocument(files) : exports::gpxDocument(files);
}

}  // namespace qr::logbook
