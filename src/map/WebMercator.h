#pragma once
// Web Mercator, the projection of the web's map tiles: the world is a unit square, x growing
// east from 180° W, y growing south from the top latitude kMaxLatitude (where the square
// ends). Plain C++.
namespace qr::map {

inline constexpr double kMaxLatitude = 85.05112877980659;  // degrees; beyond it, the edge
inline constexpr double kMercatorRadius = 6378137.0;       // metres (WGS84 equator)

struct WorldPoint {
    double x = 0;
    double y = 0;
};

struct Position {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
};

// Latitudes beyond kMaxLatitude are taken at it.
WorldPoint project(double latitude, double longitude);
// x outside [0, 1) stands for the same place one world east or west.
Position unproject(WorldPoint point);

// Metres on the ground per world unit along a parallel at that latitude.
double groundMetresPerUnit(double latitude);

}  // namespace qr::map
