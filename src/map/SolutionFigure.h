#pragma once
// The figure of a cross-country solution as a map and a KML file draw it: its turnpoints,
// its legs and its closing, with their German names. Plain C++.
#include <string>
#include <vector>

#include "xc/Score.h"

namespace qr::map {

enum class FigurePointKind { Turnpoint, Start, Finish, ClosingIn, ClosingOut };

struct FigurePoint {
    FigurePointKind kind;
    int number = 0;     // turnpoints: 1, 2, 3, ...
    std::string name;   // "Wendepunkt 1", "Anfangspunkt", "Schließpunkt Anfang", ...
    std::string label;  // for the map: "1", "A", "E", ""
    xc::ScoredFix fix;
};

enum class FigureLineKind { Leg, Closing };

struct FigureLine {
    FigureLineKind kind;
    std::string name;  // "Schenkel 1 (12,34 km)", "Schließlinie (0,81 km)"
    xc::ScoredFix from, to;
    double km = 0;
};

struct SolutionFigure {
    std::vector<FigurePoint> points;
    std::vector<FigureLine> lines;
    bool empty() const { return points.empty() && lines.empty(); }
};

// Free flight: start, turnpoints and finish, the legs between them in order. Triangles: the
// three turnpoints, the legs round them, the two closing points and the line between them.
// Nothing for a result without a scored shape.
SolutionFigure solutionFigure(const xc::ScoreResult& result);

}  // namespace qr::map
