#pragma once
// Flights as a KML file for Google Earth. Plain C++. Each flight is a Folder with:
// - the track as a gx:Track, a time per fix, so the flight can be replayed;
// - the track again, coloured by climb or by altitude (the map's seven classes), as lines
//   extruded to the ground: a curtain that shows the height above the ground below;
// - the cross-country solution's turnpoints, legs and closing in a Folder of their own;
// - take-off and landing placemarks.
// Altitudes are absolute, from the GNSS altitude; the fixes are those that place the flight
// (map/TrackPath.h).
#include <span>
#include <string>

#include "export/ExportFlight.h"

namespace qr::exports {

enum class KmlColouring { Climb, Altitude };

std::string kmlDocument(std::span<const ExportFlight> flights,
                        KmlColouring colouring = KmlColouring::Climb);

// The document as a new file, complete or absent. Throws EInOutError (see writeNewFile),
// std::invalid_argument with kNothingToExportText when no flight has a placed fix.
void writeKmlFile(const std::string& path, std::span<const ExportFlight> flights,
                  KmlColouring colouring = KmlColouring::Climb);

}  // namespace qr::exports
