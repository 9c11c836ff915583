// The flight book's timings for scripts/bench-logbook (which runs the rest: cat, the
// command line, the reference scorer). Each mode prints one line of figures:
//   bench_logbook score BOOK          the score worker on every core, over all flights
//   bench_logbook grow BOOK N         copies flights (moved in time) until the book has N
//   bench_logbook queries BOOK [RUNS] the work of 'log list' and 'log stats': query and table
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cli/LogFormat.h"
#include "logbook/Logbook.h"
#include "logbook/ScoreWorker.h"

namespace {

using Clock = std::chrono::steady_clock;
using qr::logbook::Logbook;

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

int score(const std::string& path) {
    {
        Logbook book(path);
        book.database().exec(
            "UPDATE flight SET xc_type = NULL, xc_km = NULL, xc_points = NULL, xc_optimal = NULL,"
            " ffvl_type = NULL, ffvl_km = NULL, ffvl_points = NULL, ffvl_optimal = NULL");
    }
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    qr::logbook::ScoreWorker worker(path);
    worker.wait();
    const double wall = seconds(start);
    if (worker.error()) {
        std::fprintf(stderr, "%s\n", worker.error()->c_str());
        return 1;
    }
    Logbook book(path);
    std::printf("flights %d wall %.3f cpu %.3f threads %u unscored %d\n", worker.done(), wall,
                cpuSeconds() - cpu, std::thread::hardware_concurrency(), book.unscoredFlights());
    return 0;
}

// Each copy k of the book's first flights is moved k * 400 days on and gets fingerprints of
// its own; bytes, facts and scores are those of the original.
int grow(const std::string& path, int target) {
    Logbook book(path);
    const std::int64_t originals = book.database().integerOf("SELECT max(id) FROM flight");
    for (int k = 1; book.database().integerOf("SELECT count(*) FROM flight") < target; ++k) {
        const std::string shift = std::to_string(k * 400LL * 86400);
        const std::string tag = "'#" + std::to_string(k) + "'";
        book.database().exec(
            "INSERT INTO flight (first_b, last_b, b_count, igc_id, igc_origin, takeoff_utc,"
            " landing_utc, utc_offset_min, duration_s, takeoff_lat, takeoff_lon, takeoff_alt,"
            " landing_lat, landing_lon, landing_alt, max_alt, alt_gain, best_climb,"
            " max_distance_m, track_length_m, header_glider, header_site, glider_id,"
            " site_id, comment, xc_type, xc_km, xc_points, xc_optimal, ffvl_type, ffvl_km,"
            " ffvl_points, ffvl_optimal, added_utc, local_date)"
            " SELECT first_b || " +
            tag + ", last_b || " + tag +
            ", b_count, igc_id, igc_origin,"
            " takeoff_utc + " +
            shift + ", landing_utc + " + shift +
            ", utc_offset_min,"
            " duration_s, takeoff_lat, takeoff_lon, takeoff_alt, landing_lat, landing_lon,"
            " landing_alt, max_alt, alt_gain, best_climb, max_distance_m, track_length_m,"
            " header_glider, header_site, glider_id, site_id, comment, xc_type, xc_km,"
            " xc_points, xc_optimal, ffvl_type, ffvl_km, ffvl_points, ffvl_optimal, added_utc,"
            " date(takeoff_utc + " +
            shift +
            " + coalesce(utc_offset_min, 0) * 60, 'unixepoch')"
            " FROM flight WHERE id <= " +
            std::to_string(originals) + " ORDER BY id LIMIT " + std::to_string(target) +
            " - (SELECT count(*) FROM flight)");
    }
    std::printf("flights %lld\n",
                static_cast<long long>(book.database().integerOf("SELECT count(*) FROM flight")));
    return 0;
}

// Wall and processor milliseconds of one piece of work.
template <typename Work>
std::pair<double, double> timed(Work&& work) {
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    work();
    return {seconds(start) * 1000, (cpuSeconds() - cpu) * 1000};
}

int queries(const std::string& path, int runs) {
    Logbook book(path, Logbook::Open::Existing);
    std::vector<double> listWall, listCpu, statsWall, statsCpu;
    std::size_t rows = 0;
    for (int i = 0; i < runs; ++i) {
        auto [wall, cpu] = timed([&] {
            const auto flights = book.flights();
            const std::string text =
                qr::cli::formatTable(qr::cli::logtext::flightListTable(flights, false), false);
            rows = flights.size() + text.empty();
        });
        listWall.push_back(wall);
        listCpu.push_back(cpu);
        std::tie(wall, cpu) = timed([&] {
            for (const auto by : {qr::logbook::GroupBy::Year}) {
                const auto sums = book.statistics(by);
                const std::string text =
                    qr::cli::formatTable(qr::cli::logtext::statisticsTable(sums, by, false), false);
                rows += text.empty();
            }
        });
        statsWall.push_back(wall);
        statsCpu.push_back(cpu);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("rows %zu list_ms %.3f list_cpu_ms %.3f stats_ms %.3f stats_cpu_ms %.3f\n", rows,
                median(listWall), median(listCpu), median(statsWall), median(statsCpu));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "score") return score(args[1]);
        if (args.size() == 3 && args[0] == "grow") return grow(args[1], std::stoi(args[2]));
        if (args.size() >= 2 && args[0] == "queries")
            return queries(args[1], args.size() > 2 ? std::stoi(args[2]) : 21);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_logbook: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: bench_logbook score BOOK | grow BOOK N | queries BOOK [RUNS]\n");
    return 2;
}
