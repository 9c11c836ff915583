#pragma once
// The flight's map as a PNG file, for the command line.
#include <string>

class QImage;

namespace qr::flight {

class FlightMap;
class MapTiles;

// Writes the map, drawn at ratio (a picture of its size × ratio pixels) on the tiles of the
// source given, if any, to path: complete or absent, never in place of an existing file.
// Without a QGuiApplication the drawing makes one of its own on the offscreen platform.
// Throws EInOutError when the file cannot be written or is there already, and
// std::runtime_error when a QCoreApplication that is not a QGuiApplication runs (no text
// can be drawn).
void writeFlightMapPng(const FlightMap& map, const std::string& path, int ratio = 2,
                       MapTiles* tiles = nullptr);

// A picture as the bytes of a PNG file.
std::string pngBytes(const QImage& image);

}  // namespace qr::flight
