// What the flight's map costs for a long flight (30,000 fixes, a fix a second: thermals and
// glides round a triangle of about 150 km): building the map (projection, climb, fitting),
// drawing it at 1× and 2× on the plain background and on tiles at hand, and composing the
// flight's KML and GPX files.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <numbers>
#include <vector>

#include "export/Gpx.h"
#include "export/Kml.h"
#include "flight/FlightMap.h"
#include "xc/Score.h"

namespace {

using qr::flight::Fix;

constexpr int kFixes = 30000;
constexpr double kMetresPerDegree = 111195.0;

struct Corner {
    double north, east;  // metres from the take-off
};

// Circles while climbing, straight glides towards the next corner of the triangle.
std::vector<Fix> longFlight() {
    const Corner corners[] = {{0, 0}, {40000, 45000}, {-15000, 60000}};
    const double latitude0 = 47.0, longitude0 = 11.0;
    const double eastScale = kMetresPerDegree * std::cos(latitude0 * std::numbers::pi / 180);
    std::vector<Fix> fixes;
    double north = 0, east = 0, altitude = 1500, heading = 0;
    int target = 1;
    for (int t = 0; t < kFixes; ++t) {
        const int phase = t % (240 + 480);
        if (phase < 240) {  // a thermal: 25 s a round, 60 m across, 2.5 m/s up
            heading += 2 * std::numbers::pi / 25;
            north += 60 * std::numbers::pi / 25 * std::cos(heading);
            east += 60 * std::numbers::pi / 25 * std::sin(heading);
            altitude += 2.5;
        } else {  // a glide, 12 m/s, 1.3 m/s down
            const Corner& c = corners[target];
            const double dn = c.north - north, de = c.east - east;
            const double distance = std::hypot(dn, de);
            if (distance < 500) target = (target + 1) % 3;
            north += 12 * dn / std::max(distance, 1.0);
            east += 12 * de / std::max(distance, 1.0);
            altitude -= 1.3;
        }
        Fix fix;
        fix.time = 9 * 3600 + t;
        fix.latitude = latitude0 + north / kMetresPerDegree;
        fix.longitude = longitude0 + east / eastScale;
        fix.valid = true;
        fix.pressureAltitude = static_cast<int>(altitude);
        fix.gnssAltitude = static_cast<int>(altitude) + 40;
        fixes.push_back(fix);
    }
    return fixes;
}

const std::vector<Fix>& flight() {
    static const std::vector<Fix> fixes = longFlight();
    return fixes;
}

const qr::flight::FlightFacts& facts() {
    static const qr::flight::FlightFacts facts = qr::flight::flightFacts(flight());
    return facts;
}

// A triangle through three fixes of the flight, for the map's and the file's solution.
const qr::xc::ScoreResult& solution() {
    static const qr::xc::ScoreResult result = [] {
        qr::xc::ScoreResult r;
        r.type = "flat triangle";
        r.germanType = "Flaches Dreieck";
        for (const int i : {3000, 12000, 21000}) {
            const Fix& f = flight()[i];
            r.turnpoints.push_back({i, f.latitude, f.longitude, f.time});
        }
        r.legsKm = {60, 55, 62};
        r.closingIn = r.turnpoints.front();
        r.closingOut = r.turnpoints.back();
        return r;
    }();
    return result;
}

// Tiles at hand in memory, as after a first view (opaque, as the online tiles keep them).
class TilesAtHand : public qr::flight::MapTiles {
public:
    TilesAtHand() : tile_(256, 256, QImage::Format_RGB32) { tile_.fill(QColor(236, 232, 222)); }
    QImage tile(const qr::map::TileId&) override { return tile_; }
    QString attribution() const override { return QStringLiteral("© OpenStreetMap contributors"); }

private:
    QImage tile_;
};

void BM_MapBuild(benchmark::State& state) {
    for (auto _ : state) {
        qr::flight::FlightMap map(flight(), facts(), &solution());
        benchmark::DoNotOptimize(map);
    }
    state.counters["fixes"] = kFixes;
}
BENCHMARK(BM_MapBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MapDraw(benchmark::State& state) {
    const qr::flight::FlightMap map(flight(), facts(), &solution());
    const qreal ratio = static_cast<qreal>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(map.draw(ratio));
    state.counters["fixes"] = kFixes;
}
BENCHMARK(BM_MapDraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MapDrawOnTiles(benchmark::State& state) {
    const qr::flight::FlightMap map(flight(), facts(), &solution(), qr::flight::kFlightMapSize,
                                    qr::flight::MapBackground::Tiles);
    TilesAtHand tiles;
    const qreal ratio = static_cast<qreal>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(map.draw(ratio, &tiles));
    state.counters["fixes"] = kFixes;
    state.counters["tiles"] = static_cast<double>(map.tiles().size());
}
BENCHMARK(BM_MapDrawOnTiles)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

qr::exports::ExportFlight exported() {
    return {"Dreieck", std::chrono::year_month_day(std::chrono::year(2026) / 7 / 1), flight(),
            &solution()};
}

// Composing one of the files; the counter says how large it is.
void composeDocument(benchmark::State& state,
                     std::string (*compose)(std::span<const qr::exports::ExportFlight>)) {
    const auto flights = exported();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = compose({&flights, 1});
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_KmlDocument(benchmark::State& state) {
    composeDocument(state, [](std::span<const qr::exports::ExportFlight> flights) {
        return qr::exports::kmlDocument(flights);
    });
}
BENCHMARK(BM_KmlDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GpxDocument(benchmark::State& state) {
    composeDocument(state, qr::exports::gpxDocument);
}
BENCHMARK(BM_GpxDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Fonts need a Gui application; no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
