// What the flight book window's table costs with 10,000 flights: handing the flights to the
// table and drawing it for the first time (the window shown), one scroll step with the
// viewport drawn anew, and a click on a column head (sorting all of them). The flights are
// made in memory; reading them from the book is timed in the flight book's own section.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>
#include <set>
#include <vector>

#include "logbook/FlightText.h"
#include "logbookwindow/FlightTableModel.h"
#include "logbookwindow/LogbookWindow.h"
#include "session/BookKeeper.h"
#include "windowkit/AppContext.h"
#include "windowkit/UserPrompts.h"

namespace {

using qr::logbook::FlightRow;

constexpr int kFlights = 10000;

// A season after season of flights: sites, gliders and comments of a few kinds, every third
// flight scored, every second one kept in a file.
std::vector<FlightRow> flights() {
    const char* sites[] = {"Hochalm", "Kampenwand", "Brauneck", "Tegelberg", "Emberger Alm"};
    const char* gliders[] = {"Skyfox Alto 3", "Windlauf Zeta", "Aurel Mira 2"};
    std::vector<FlightRow> rows;
    rows.reserve(kFlights);
    for (int i = 0; i < kFlights; ++i) {
        FlightRow row;
        row.id = i + 1;
        row.takeOffUtc = 1'500'000'000LL + i * 86'400LL / 3 + (i * 37 % 600) * 60;
        row.durationSeconds = 600 + i * 7919 % 14'400;
        row.landingUtc = row.takeOffUtc + row.durationSeconds;
        row.utcOffsetMinutes = 120;
        row.highestAltitude = 1500 + i * 31 % 2000;
        row.glider = gliders[i % 3];
        row.site = sites[i * 7 % 5];
        row.siteSuggested = i % 4 == 0;
        if (i % 3 == 0)
            row.xcontest = qr::logbook::Score{"FAI-Dreieck", 20.0 + i % 90, 30.0 + i % 130, true};
        if (i % 5 == 0) row.comment = "Thermik bis zur Basis, Landung am Ufer";
        rows.push_back(std::move(row));
    }
    return rows;
}

std::set<std::int64_t> withFile() {
    std::set<std::int64_t> files;
    for (int i = 1; i <= kFlights; i += 2) files.insert(i);
    return files;
}

// The real window on an empty book of its own, at the size it opens with.
struct Window {
    Window()
        : context(prompts, "quendarix-reader"),
          keeper([this] { return folder.path().toStdString() + "/buch.sqlite"; }),
          window(context, keeper) {
        window.show();
        QApplication::processEvents();
    }
    QTemporaryDir folder;
    qr::QtUserPrompts prompts;
    qr::AppContext context;
    qr::BookKeeper keeper;
    qr::logbookwindow::LogbookWindow window;
};

void BM_TableShown(benchmark::State& state) {
    Window w;
    const std::vector<FlightRow> rows = flights();
    const std::set<std::int64_t> files = withFile();
    for (auto _ : state) {
        w.window.model().setFlights(rows, files);
        benchmark::DoNotOptimize(w.window.table().grab());
        state.PauseTiming();
        w.window.model().setFlights({}, {});
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ScrollStep(benchmark::State& state) {
    Window w;
    w.window.model().setFlights(flights(), withFile());
    QTableView& table = w.window.table();
    table.grab();
    QScrollBar& bar = *table.verticalScrollBar();
    for (auto _ : state) {
        bar.setValue(
            bar.value() + bar.singleStep() >= bar.maximum() ? 0 : bar.value() + bar.singleStep());
        benchmark::DoNotOptimize(table.viewport()->grab());
    }
}

void BM_SortByColumn(benchmark::State& state) {
    Window w;
    w.window.model().setFlights(flights(), withFile());
    QTableView& table = w.window.table();
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        table.sortByColumn(static_cast<int>(state.range(0)), order);
        benchmark::DoNotOptimize(table.viewport()->grab());
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
}

BENCHMARK(BM_TableShown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortByColumn)
    ->Arg(static_cast<int>(qr::logbook::text::FlightColumn::Site))
    ->Arg(static_cast<int>(qr::logbook::text::FlightColumn::Points))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A settings folder of its own: the window reads the online map's switch.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
