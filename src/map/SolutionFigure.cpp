#include "map/SolutionFigure.h"

#include "flight/FactsText.h"

namespace qr::map {
namespace {

std::string kmText(double km) {
    return " (" + flight::germanNumber(km, 2) + " km)";
}

void addLegs(SolutionFigure& figure, const std::vector<xc::ScoredFix>& path,
             const std::vector<double>& legsKm, bool closed) {
    const std::size_t legs = closed ? path.size() : path.size() - 1;
    for (std::size_t i = 0; i < legs && i < legsKm.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        figure.lines.push_back({FigureLineKind::Leg, "Schenkel " + number + kmText(legsKm[i]),
                                path[i], path[(i + 1) % path.size()], legsKm[i]});
    }
}

}  // namespace

SolutionFigure solutionFigure(const xc::ScoreResult& r) {
    SolutionFigure figure;
    if (r.type.empty()) return figure;
    if (r.start)
        figure.points.push_back({FigurePointKind::Start, 0, "Anfangspunkt", "A", *r.start});
    for (std::size_t i = 0; i < r.turnpoints.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        figure.points.push_back({FigurePointKind::Turnpoint, number,
                                 "Wendepunkt " + std::to_string(number), std::to_string(number),
                                 r.turnpoints[i]});
    }
    if (r.finish) figure.points.push_back({FigurePointKind::Finish, 0, "Endpunkt", "E", *r.finish});
    if (r.start && r.finish) {
        std::vector<xc::ScoredFix> path{*r.start};
        path.insert(path.end(), r.turnpoints.begin(), r.turnpoints.end());
        path.push_back(*r.finish);
        addLegs(figure, path, r.legsKm, false);
    } else if (r.turnpoints.size() == 3) {
        addLegs(figure, r.turnpoints, r.legsKm, true);
    }
    if (r.closingIn && r.closingOut) {
        figure.points.push_back(
            {FigurePointKind::ClosingIn, 0, "Schließpunkt Anfang", "", *r.closingIn});
        figure.points.push_back(
            {FigurePointKind::ClosingOut, 0, "Schließpunkt Ende", "", *r.closingOut});
        figure.lines.push_back({FigureLineKind::Closing, "Schließlinie" + kmText(r.closingKm),
                                *r.closingIn, *r.closingOut, r.closingKm});
    }
    return figure;
}

}  // namespace qr::map
