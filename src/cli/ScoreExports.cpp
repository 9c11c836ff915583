#include "cli/ScoreExports.h"

#include <filesystem>
#include <stdexcept>

#include "cli/CliErrors.h"
#include "export/Gpx.h"
#include "export/Kml.h"
#include "flight/FlightMap.h"
#include "flight/FlightMapPng.h"
#include "map/OnlineMapStore.h"
#include "map/OnlineTiles.h"
#include "map/TileCache.h"

namespace qr::cli {
namespace {

constexpr std::chrono::seconds kTileWait{30};

exports::ExportFlight exportFlight(const std::string& igcPath, const std::string& igcText,
                                   const std::vector<flight::Fix>& fixes,
                                   const xc::ScoreResult& result) {
    const auto date = exports::igcDate(igcText);
    if (!date) throw RefusedError(igcPath + ": kein gültiger Datumseintrag (HFDTE)");
    return {std::filesystem::path(igcPath).stem().string(), *date, fixes, &result};
}

}  // namespace

void writeFlightMapFile(CliContext& context, const std::string& path,
                        const std::vector<flight::Fix>& fixes, const xc::ScoreResult& result) {
    const map::OnlineMapSettings settings = map::readOnlineMapSettings(context.settings());
    auto tiles = map::onlineTilesFor(settings, map::tileCacheFolder());
    if (tiles && !tiles->usable()) {
        context.warn("Die Kachel-URL " + settings.urlTemplate +
                     " ist keine, die Karte hat keinen Hintergrund");
        tiles.reset();
    }
    const flight::FlightMap map(
        fixes, flight::flightFacts(fixes), &result, flight::kFlightMapSize,
        tiles ? flight::MapBackground::Tiles : flight::MapBackground::Plain);
    if (tiles) {
        std::vector<map::TileId> wanted;
        for (const map::TilePlacement& placement : map.tiles()) wanted.push_back(placement.tile);
        tiles->fetch(wanted);
        if (!tiles->waitUntilIdle(kTileWait))
            context.warn("Nicht alle Kacheln sind angekommen, die Karte ist unvollständig");
    }
    flight::writeFlightMapPng(map, path, 2, tiles.get());
}

const std::set<std::string>& scoreExportOptions() {
    static const std::set<std::string> options{"--kml", "--gpx", "--map"};
    return options;
}

bool wantsScoreExports(const CommandArgs& args) {
    for (const std::string& option : scoreExportOptions())
        if (args.value(option)) return true;
    return false;
}

void writeScoreExports(CliContext& context, const CommandArgs& args, const std::string& igcPath,
                       const std::string& igcText, const std::vector<flight::Fix>& fixes,
                       const xc::ScoreResult& result) {
    try {
        if (args.value("--kml") || args.value("--gpx")) {
            const exports::ExportFlight flight = exportFlight(igcPath, igcText, fixes, result);
            if (const auto kml = args.value("--kml")) exports::writeKmlFile(*kml, {&flight, 1});
            if (const auto gpx = args.value("--gpx")) exports::writeGpxFile(*gpx, {&flight, 1});
        }
    } catch (const std::invalid_argument& e) {
        throw RefusedError(igcPath + ": " + e.what());
    }
    if (const auto png = args.value("--map")) writeFlightMapFile(context, *png, fixes, result);
}

}  // namespace qr::cli
