#pragma once
// Flights as a GPX 1.1 file: one trk with one trkseg per flight, a trkpt with ele (GNSS
// altitude) and time for each fix that places the flight (map/TrackPath.h). Plain C++.
#include <span>
#include <string>

#include "export/ExportFlight.h"

namespace qr::exports {

std::string gpxDocument(std::span<const ExportFlight> flights);

// The document as a new file, complete or absent. Throws EInOutError (see writeNewFile),
// std::invalid_argument with kNothingToExportText when no flight has a placed fix.
void writeGpxFile(const std::string& path, std::span<const ExportFlight> flights);

}  // namespace qr::exports
