#include "cli/ScoreTable.h"

#include <cmath>

#include "flight/FactsText.h"

namespace qr::cli {

std::vector<std::string> scoreTableHeader(bool terminal) {
    if (terminal) return {"Datei", "Wertung", "Art", "Strecke", "Punkte", "bewiesen", "Rechenzeit"};
    return {"Datei", "Wertung", "Art", "Strecke (km)", "Punkte", "bewiesen", "Rechenzeit (ms)"};
}

std::vector<std::string> scoreTableRow(const std::string& file, const xc::ScoreResult& result,
                                       bool terminal) {
    const std::string ms = std::to_string(std::lround(result.milliseconds));
    if (terminal)
        return {file,
                result.rules,
                result.germanType,
                flight::germanNumber(result.distanceKm, 2) + " km",
                flight::germanNumber(result.points, 2),
                result.optimal ? "ja" : "nein",
                ms + " ms"};
    return {file,
            result.rules,
            result.typeId,
            flight::plainNumber(result.distanceKm, 2),
            flight::plainNumber(result.points, 2),
            result.optimal ? "yes" : "no",
            ms};
}

std::string flightTypeIdList() {
    std::string list;
    for (const auto& [id, germanName] : xc::flightTypeIds()) {
        std::string line = "  " + id;
        line += std::string(line.size() < 24 ? 24 - line.size() : 1, ' ');
        list += line + germanName + "\n";
    }
    return list;
}

}  // namespace qr::cli
