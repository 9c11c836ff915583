// The flight book window offscreen, on a book of a few flights made for the test: the table
// with its order, filters and totals, the editor, the statistics, importing a folder with
// its progress and cancel button, and no request to the network while online tiles are off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "flight/FlightMap.h"
#include "logbook/FlightText.h"
#include "logbook/IgcMaker.h"
#include "logbook/Logbook.h"
#include "logbookwindow/BarogramView.h"
#include "logbookwindow/FlightDetailsPane.h"
#include "logbookwindow/FlightMapView.h"
#include "logbookwindow/FlightTableModel.h"
#include "logbookwindow/LogbookWindow.h"
#include "logbookwindow/MonthChart.h"
#include "logbookwindow/StatisticsPage.h"
#include "logger/DownloadArchive.h"
#include "map/OnlineMapStore.h"
#include "session/BookKeeper.h"
#include "support/EventPump.h"
#include "support/GpxReader.h"
#include "support/ProgramRun.h"
#include "support/TileServer.h"
#include "support/WindowDriver.h"

namespace qr {
namespace {

using logbook::test::FlightSpec;
using logbook::test::makeIgc;
using logbookwindow::FlightTableModel;
using logbookwindow::LogbookWindow;
using Column = logbook::text::FlightColumn;

constexpr auto kDeadline = std::chrono::seconds(60);

// Three flights: two in 2024 on the Alto from the Hochalm, one in 2025 on the Zeta from the
// Kampenwand; they differ in length, so that every sum and order follows from them.
std::vector<FlightSpec> threeFlights() {
    FlightSpec first;
    first.date = "120624";
    first.flying = 1800;
    FlightSpec second = first;
    second.date = "140724";
    second.flying = 3600;
    second.speed = 12;
    FlightSpec third = first;
    third.date = "020525";
    third.flying = 600;
    third.glider = "Windlauf Zeta";
    third.site = "Kampenwand";
    third.latitude = 47.75;
    third.longitude = 12.35;
    return {first, second, third};
}

class LogbookWindowTest : public ::testing::Test, protected test::ProgramRun {
protected:
    LogbookWindowTest() : ProgramRun("quendarix-reader") {}

    void fill(const std::vector<FlightSpec>& flights) {
        logbook::Logbook book(path_);
        // The last one comes from a download: the only one kept in no IGC file.
        for (std::size_t n = 0; n < flights.size(); ++n) {
            const bool last = n + 1 == flights.size();
            (void)book.addIgc(makeIgc(flights[n]),  // the tests' checks find one missing
                              last ? logbook::Origin::Download : logbook::Origin::Import,
                              "f" + std::to_string(n) + (last ? ".qvd" : ".igc"));
        }
    }

    LogbookWindow& open() {
        window_ = std::make_unique<LogbookWindow>(context, keeper_);
        window_->show();
        return *window_;
    }

    template <typename T>
    T* get(const char* name) {
        return test::control<T>(*window_, name);
    }
    int rows() { return window_->model().rowCount(); }
    QString cell(int row, Column column) {
        return window_->model().index(row, static_cast<int>(column)).data().toString();
    }
    QString totals() { return get<QLabel>("Summenzeile")->text(); }
    void choose(const char* filter, const QString& shown) {
        auto* box = get<QComboBox>(filter);
        const int index = box->findText(shown);
        ASSERT_GE(index, 0) << shown.toStdString();
        box->setCurrentIndex(index);
    }

    const std::string path_ = config.path().toStdString() + "/buch.sqlite";
    BookKeeper keeper_{[this] { return path_; }};
    std::unique_ptr<LogbookWindow> window_;
};

TEST_F(LogbookWindowTest, TheTableShowsEveryFlightInFlownOrderWithTheSumsOfWhatItShows) {
    fill(threeFlights());
    open();
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(0, Column::Date), "2024-06-12");
    EXPECT_EQ(cell(2, Column::Site), "Kampenwand (Vorschlag)");
    EXPECT_EQ(cell(1, Column::Glider), "Skyfox Alto 3");
    EXPECT_EQ(cell(1, Column::Duration), "1:00");
    // The exact sum of the three durations (1:40:37 and some seconds), rounded once.
    EXPECT_TRUE(totals().startsWith("Summe: 3 Flüge, 1:41 h")) << totals().toStdString();
    // The header names every column, the last one says which flights have a file.
    for (int c = 0; c < logbook::text::kFlightColumns; ++c)
        EXPECT_EQ(window_->model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QString::fromStdString(
                      std::string(logbook::text::columnTitle(static_cast<Column>(c)))));
    const auto file = [&](int row) {
        return cell(row, static_cast<Column>(FlightTableModel::kFileColumn));
    };
    EXPECT_EQ(file(0), "ja");
    EXPECT_EQ(file(2), "");
}

TEST_F(LogbookWindowTest, EveryColumnSortsBothWays) {
    fill(threeFlights());
    open();
    QTableView& table = window_->table();
    // By duration: 0:10, 0:30, 1:00 up; the reverse down.
    table.sortByColumn(static_cast<int>(Column::Duration), Qt::AscendingOrder);
    EXPECT_EQ(cell(0, Column::Duration), "0:10");
    EXPECT_EQ(cell(2, Column::Duration), "1:00");
    table.sortByColumn(static_cast<int>(Column::Duration), Qt::DescendingOrder);
    EXPECT_EQ(cell(0, Column::Duration), "1:00");
    // Every column gives an order of all rows without losing one, either way.
    for (int c = 0; c <= FlightTableModel::kFileColumn; ++c)
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            table.sortByColumn(c, order);
            std::set<QString> dates;
            for (int r = 0; r < rows(); ++r) dates.insert(cell(r, Column::Date));
            EXPECT_EQ(dates.size(), 3u) << "column " << c;
        }
    table.sortByColumn(static_cast<int>(Column::Site), Qt::DescendingOrder);
    EXPECT_EQ(cell(0, Column::Site), "Kampenwand (Vorschlag)");
}

TEST_F(LogbookWindowTest, FiltersAndSearchNarrowTheTableAndItsSums) {
    fill(threeFlights());
    open();
    struct Case {
        const char* filter;
        QString choice;
        QString search;
        int rows;
        QString sums;
    };
    const Case cases[] = {
        {"FilterJahr", "2024", "", 2, "Summe: 2 Flüge, 1:30 h"},
        {"FilterJahr", "2025", "", 1, "Summe: 1 Flug, 0:10 h"},
        {"FilterFluggeraet", "Windlauf Zeta", "", 1, "Summe: 1 Flug, 0:10 h"},
        {"FilterStartplatz", "Hochalm (Vorschlag)", "", 2, "Summe: 2 Flüge, 1:30 h"},
        {"FilterJahr", "Alle Jahre", "kampen", 1, "Summe: 1 Flug, 0:10 h"},
        {"FilterJahr", "Alle Jahre", "2024-07", 1, "Summe: 1 Flug, 1:00 h"},
        {"FilterJahr", "Alle Jahre", "nirgendwo", 0, "Summe: 0 Flüge, 0:00 h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.toStdString() + " / " + c.search.toStdString());
        for (const char* filter : {"FilterJahr", "FilterFluggeraet", "FilterStartplatz"})
            get<QComboBox>(filter)->setCurrentIndex(0);
        choose(c.filter, c.choice);
        get<QLineEdit>("Suche")->setText(c.search);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_TRUE(totals().startsWith(c.sums)) << totals().toStdString();
    }
}

TEST_F(LogbookWindowTest, TheEditorChangesCommentGliderAndSiteInTheBookAndTheTable) {
    fill(threeFlights());
    open();
    window_->selectFlights({window_->model().flightAt(0)});
    ASSERT_TRUE(window_->details().flight());
    get<QLineEdit>("Kommentar")->setText("Thermik ab elf");
    get<QComboBox>("Fluggeraet")->setCurrentText("Skyfox Alto 4");
    get<QComboBox>("Startplatz")->setCurrentText("Hochalm Nord");
    get<QPushButton>("Uebernehmen")->click();

    const std::int64_t id = *window_->details().flight();
    const auto details = keeper_.book().flight(id);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->comment, "Thermik ab elf");
    EXPECT_EQ(details->glider, "Skyfox Alto 4");
    EXPECT_EQ(details->site, "Hochalm Nord");
    const int row = *window_->model().rowOf(id);
    EXPECT_EQ(cell(row, Column::Comment), "Thermik ab elf");
    EXPECT_EQ(cell(row, Column::Glider), "Skyfox Alto 4");
    // The new glider is one to filter by now.
    EXPECT_GE(get<QComboBox>("FilterFluggeraet")->findText("Skyfox Alto 4"), 0);
    EXPECT_EQ(window_->details().flight(), id);  // still selected after the table was read again
}

TEST_F(LogbookWindowTest, TheDetailsShowTheSelectedFlightWithBarogramAndMap) {
    fill(threeFlights());
    open();
    window_->selectFlights({window_->model().flightAt(1)});
    EXPECT_TRUE(get<QLabel>("FlugTitel")->text().contains("2024-07-14"));
    EXPECT_GT(get<QTableWidget>("FlugDaten")->rowCount(), 0);
    EXPECT_EQ(get<QLabel>("Wertung")->text(), "XContest: noch nicht berechnet");
    EXPECT_FALSE(get<QCheckBox>("Nachgewiesen")->isChecked());
    // Scored in the background: the points and the tick come when the keeper has them.
    keeper_.scoreInBackground();
    ASSERT_TRUE(test::pumpUntil([&] { return !keeper_.busy(); }, kDeadline));
    const auto details = keeper_.book().flight(*window_->details().flight());
    ASSERT_TRUE(details && details->xcontest);
    EXPECT_TRUE(get<QLabel>("Wertung")->text().endsWith(" Punkte"))
        << get<QLabel>("Wertung")->text().toStdString();
    EXPECT_EQ(get<QCheckBox>("Nachgewiesen")->isChecked(), details->xcontest->optimal);
    ASSERT_TRUE(test::pumpUntil([&] { return !window_->details().solutionPending(); }, kDeadline));
    window_->selectFlights({});
    EXPECT_FALSE(window_->details().flight());
}

// The mouse over either picture marks the same moment on both; leaving clears both.
TEST_F(LogbookWindowTest, BarogramAndMapShareOneCursorBothWays) {
    fill(threeFlights());
    open();
    window_->resize(1200, 900);
    window_->selectFlights({window_->model().flightAt(1)});
    test::pumpFor(std::chrono::milliseconds(100));
    logbookwindow::BarogramView& barogram = window_->details().barogram();
    logbookwindow::FlightMapView& map = window_->details().map();
    const auto move = [](QWidget& view, QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    move(barogram, QPointF(barogram.width() / 2.0, barogram.height() / 2.0));
    ASSERT_TRUE(barogram.cursorTime());
    EXPECT_EQ(map.cursorTime(), barogram.cursorTime());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&barogram, &leave);
    EXPECT_FALSE(barogram.cursorTime());
    EXPECT_FALSE(map.cursorTime());

    // The reverse: the mouse on the map where the track was ten minutes after take-off.
    ASSERT_NE(map.map(), nullptr);
    const auto flight = keeper_.book().flight(*window_->details().flight());
    ASSERT_TRUE(flight);
    const double moment = static_cast<double>((flight->takeOffUtc + 600) % 86400);
    const auto point = map.map()->pointAtTime(moment);
    ASSERT_TRUE(point);
    move(map, *point);
    ASSERT_TRUE(map.cursorTime());
    EXPECT_NEAR(*map.cursorTime(), moment, 30);
    EXPECT_EQ(barogram.cursorTime(), map.cursorTime());
}

TEST_F(LogbookWindowTest, FlightsFromALaunchWithoutANameAreListedUntilItIsNamed) {
    open();
    EXPECT_FALSE(get<QWidget>("StartplaetzeOhneNamen")->isVisible());
    // A download whose flights carry only the header's suggestion of a site.
    std::string raw;
    for (const FlightSpec& spec : threeFlights()) raw += makeIgc(spec);
    keeper_.addDownload(raw, config.path().toStdString() + "/d.qvd");
    ASSERT_TRUE(test::pumpUntil([&] { return !keeper_.busy(); }, kDeadline));
    ASSERT_TRUE(test::pumpUntil([&] { return get<QWidget>("StartplaetzeOhneNamen")->isVisible(); },
                                kDeadline));
    auto* list = get<QListWidget>("FluegeOhneStartplatz");
    ASSERT_EQ(list->count(), 3);
    // The suggestion is offered as the name; naming it names every flight from there.
    EXPECT_EQ(get<QLineEdit>("NameDesStartplatzes")->text(), "Hochalm");
    get<QLineEdit>("NameDesStartplatzes")->setText("Hochalm Süd");
    get<QPushButton>("StartplatzBenennen")->click();
    EXPECT_EQ(list->count(), 1);  // the Kampenwand's flight is still asked about
    EXPECT_EQ(cell(0, Column::Site), "Hochalm Süd");
    EXPECT_EQ(cell(1, Column::Site), "Hochalm Süd");
    get<QLineEdit>("NameDesStartplatzes")->setText("Kampenwand");
    get<QPushButton>("StartplatzBenennen")->click();
    EXPECT_FALSE(get<QWidget>("StartplaetzeOhneNamen")->isVisible());
}

TEST_F(LogbookWindowTest, TheStatisticsSumPerYearAndGliderAndReadTheMonthsAsText) {
    fill(threeFlights());
    open();
    logbookwindow::StatisticsPage& page = window_->statistics();
    const QTableWidget& years = page.byYear();
    // 2024, 2025 and the totals last.
    ASSERT_EQ(years.rowCount(), 3);
    EXPECT_EQ(years.item(0, 0)->text(), "2024");
    EXPECT_EQ(years.item(0, 1)->text(), "2");
    EXPECT_EQ(years.item(2, 1)->text(), "3");
    const QTableWidget& gliders = page.byGlider();
    ASSERT_EQ(gliders.rowCount(), 3);
    EXPECT_EQ(gliders.item(1, 0)->text(), "Windlauf Zeta");
    EXPECT_EQ(gliders.item(1, 1)->text(), "1");

    const int index = page.year().findText("2024");
    ASSERT_GE(index, 0);
    page.year().setCurrentIndex(index);
    const logbook::MonthSeconds& months = page.chart().months();
    const std::vector<logbook::FlightRow> flights = keeper_.book().flights();
    EXPECT_EQ(months[5], flights[0].durationSeconds);  // June
    EXPECT_EQ(months[6], flights[1].durationSeconds);  // July
    EXPECT_EQ(months[0], 0);
    // The chart is a picture; its numbers are readable as text too.
    const QString words = page.chart().accessibleDescription();
    EXPECT_TRUE(words.contains("Jun")) << words.toStdString();
    EXPECT_TRUE(words.contains("1:00")) << words.toStdString();
}

// A folder of IGC files for an import; `count` flights on successive days.
QString igcFolder(const QString& root, int count) {
    const QString folder = root + "/import";
    QDir().mkpath(folder + "/tief");
    for (int i = 0; i < count; ++i) {
        FlightSpec spec;
        spec.date = QString("%1%2%3")
                        .arg(i % 28 + 1, 2, 10, QChar('0'))
                        .arg(i / 28 % 12 + 1, 2, 10, QChar('0'))
                        .arg(20 + i / 336)
                        .toStdString();
        spec.flying = 300 + 60 * (i % 7);
        spec.firstFix = 8 * 3600 + 60 * i;  // B records differ: no two files hold one flight
        const QString name = folder + (i % 2 ? "/tief/" : "/") + QString("f%1.igc").arg(i);
        std::ofstream(name.toStdString(), std::ios::binary) << makeIgc(spec);
    }
    return folder;
}

TEST_F(LogbookWindowTest, AnImportShowsItsProgressAndFillsTheTable) {
    open();
    prompts.directoryAnswer = igcFolder(config.path(), 6);
    get<QPushButton>("OrdnerImportieren")->click();
    ASSERT_TRUE(window_->jobRunning());
    EXPECT_FALSE(get<QPushButton>("OrdnerImportieren")->isEnabled());
    EXPECT_TRUE(get<QWidget>("Fortschritt")->isVisible());
    ASSERT_TRUE(test::pumpUntil([&] { return !window_->jobRunning(); }, kDeadline));
    EXPECT_FALSE(get<QWidget>("Fortschritt")->isVisible());
    EXPECT_TRUE(get<QPushButton>("OrdnerImportieren")->isEnabled());
    EXPECT_EQ(rows(), 6);
    EXPECT_TRUE(get<QLabel>("Meldung")->text().contains("6 neu"))
        << get<QLabel>("Meldung")->text().toStdString();
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(LogbookWindowTest, CancelEndsAnImportBetweenFilesAndKeepsWhatWasDone) {
    open();
    prompts.directoryAnswer = igcFolder(config.path(), 120);
    get<QPushButton>("OrdnerImportieren")->click();
    ASSERT_TRUE(window_->jobRunning());
    // The window answers meanwhile: the progress counts up while events are handled.
    ASSERT_TRUE(test::pumpUntil(
        [&] { return get<QProgressBar>("FortschrittsBalken")->value() >= 1; }, kDeadline));
    get<QPushButton>("Abbrechen")->click();
    EXPECT_FALSE(get<QPushButton>("Abbrechen")->isEnabled());
    ASSERT_TRUE(test::pumpUntil([&] { return !window_->jobRunning(); }, kDeadline));
    const int imported = rows();
    EXPECT_GE(imported, 1);
    EXPECT_LT(imported, 120);
    EXPECT_TRUE(get<QPushButton>("OrdnerImportieren")->isEnabled());
    // What was imported is whole: importing again adds the rest, nothing twice.
    get<QPushButton>("OrdnerImportieren")->click();
    ASSERT_TRUE(test::pumpUntil([&] { return !window_->jobRunning(); }, kDeadline));
    EXPECT_EQ(rows(), 120);
}

// Two flights of a download as the logger sends them, on 8 December 2026.
std::string downloadMemory() {
    std::string answer;
    for (const char* start : {"10", "13"}) {
        answer += "AQVD 001\r\nHFDTE081226\r\n";
        for (int i = 0; i < 20; ++i)
            answer += std::string("B") + start + std::to_string(10 + i) +
                      "004807123N01131234EA0050000600\r\n";
    }
    return answer;
}

TEST_F(LogbookWindowTest, AllNewFlightsOfTheNewestDownloadAreWrittenOnceAndRecorded) {
    QTemporaryDir folder;
    archive::keep(config.archivePath().toStdString(), downloadMemory(), archive::localStampNow(),
                  archive::Kind::Complete);
    open();
    int dialogs = 0;
    prompts.onModal = [&](QDialog& dialog) {
        ++dialogs;
        dialog.show();
        test::fillFields(dialog, test::plausibleHeader("Hans Muster", "HaMu", folder.path() + "/"));
        test::control<QPushButton>(dialog, "Speichern")->click();
        return dialog.result();
    };
    const auto saveAll = [&] {
        get<QPushButton>("AlleNeuenFluegeSpeichern")->click();
        return test::pumpUntil([&] { return !window_->jobRunning() && !keeper_.busy(); },
                               kDeadline);
    };
    ASSERT_TRUE(saveAll());
    EXPECT_EQ(dialogs, 1);  // once for the batch
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("\n").toStdString();
    const QStringList files = QDir(folder.path()).entryList({"*.igc"}, QDir::Files);
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(get<QLabel>("Meldung")->text().contains("2 neu gespeichert, 0 schon gespeichert"))
        << get<QLabel>("Meldung")->text().toStdString();
    // Each file is in the book with its path; the table marks the flights.
    window_->refresh();
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(keeper_.book().flightsWithFile().size(), 2u);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(cell(row, static_cast<Column>(FlightTableModel::kFileColumn)), "ja");

    // Again: nothing new, nothing replaced.
    ASSERT_TRUE(saveAll());
    EXPECT_EQ(QDir(folder.path()).entryList({"*.igc"}, QDir::Files), files);
    EXPECT_TRUE(get<QLabel>("Meldung")->text().contains("0 neu gespeichert, 2 schon gespeichert"));
    EXPECT_EQ(rows(), 2);
}

TEST_F(LogbookWindowTest, WithoutAKeptDownloadNothingIsAskedAndTheWindowSaysWhy) {
    open();
    get<QPushButton>("AlleNeuenFluegeSpeichern")->click();
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith("Kein gespeicherter Download in "));
    EXPECT_FALSE(window_->jobRunning());
}

TEST_F(LogbookWindowTest, TheSelectedFlightsAreExportedAsOneGpxFile) {
    fill(threeFlights());
    open();
    const QString file = config.path() + "/auswahl.gpx";
    window_->setSaveFileChooser([&](QWidget*, const QString&) { return file; });
    EXPECT_FALSE(get<QPushButton>("Exportieren")->isEnabled());  // nothing selected
    window_->selectFlights({window_->model().flightAt(0), window_->model().flightAt(2)});
    ASSERT_TRUE(get<QPushButton>("Exportieren")->isEnabled());
    get<QPushButton>("Exportieren")->click();
    ASSERT_TRUE(test::pumpUntil([&] { return !window_->jobRunning(); }, kDeadline));
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("\n").toStdString();
    const test::Gpx gpx = test::readGpx(file.toStdString());
    ASSERT_TRUE(gpx.error.isEmpty()) << gpx.error.toStdString();
    ASSERT_EQ(gpx.tracks.size(), 2u);
    std::size_t points = 0;
    for (const auto& [name, track] : gpx.tracks) points += track.size();
    // Every fix of both flights: still before, in the air, still after, and the first one.
    const auto fixes = [](const FlightSpec& f) {
        return f.groundBefore + f.flying + f.groundAfter + 1;
    };
    EXPECT_EQ(points,
              static_cast<std::size_t>(fixes(threeFlights()[0]) + fixes(threeFlights()[2])));
    // A file that is there already is never replaced.
    get<QPushButton>("Exportieren")->click();
    ASSERT_TRUE(test::pumpUntil([&] { return !window_->jobRunning(); }, kDeadline));
    EXPECT_EQ(prompts.errors.size(), 1);
}

// A name without .kml or .gpx gets .kml: a file for Google Earth with a replayable track
// (a time per fix) for each selected flight.
TEST_F(LogbookWindowTest, ANameWithoutAnEndingIsExportedAsKml) {
    fill(threeFlights());
    open();
    const QString chosen = config.path() + "/auswahl";
    window_->setSaveFileChooser([&](QWidget*, const QString&) { return chosen; });
    window_->selectFlights({window_->model().flightAt(1)});
    get<QPushButton>("Exportieren")->click();
    ASSERT_TRUE(test::pumpUntil([&] { return !window_->jobRunning(); }, kDeadline));
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("\n").toStdString();
    QFile file(chosen + ".kml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString kml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(kml.startsWith("<?xml"));
    EXPECT_EQ(kml.count("<gx:Track>"), 1);
    const FlightSpec flown = threeFlights()[1];
    EXPECT_EQ(kml.count("<when>"), flown.groundBefore + flown.flying + flown.groundAfter + 1);
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(LogbookWindowTest, ABookThatCannotBeOpenedLeavesAnEmptyWindowThatSaysWhy) {
    QDir().mkpath(QString::fromStdString(path_));  // a folder where the file should be
    open();
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(get<QLabel>("Meldung")->text().startsWith("Flugbuch: "))
        << get<QLabel>("Meldung")->text().toStdString();
}

TEST_F(LogbookWindowTest, WithOnlineTilesOffTheWindowAsksTheNetworkForNothing) {
    test::TileServer server(std::chrono::milliseconds(0));
    map::OnlineMapSettings settings;
    settings.urlTemplate = server.urlTemplate();
    settings.enabled = false;
    map::writeOnlineMapSettings(context.settings(), settings);
    fill(threeFlights());
    open();
    window_->resize(1200, 900);
    for (int row = 0; row < rows(); ++row) {
        window_->selectFlights({window_->model().flightAt(row)});
        window_->details().map().repaint();
        test::pumpFor(std::chrono::milliseconds(50));
    }
    window_->tabs().setCurrentIndex(1);
    test::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(server.requests(), 0);
    // The counter counts: switched on, the same map asks for its tiles.
    get<QCheckBox>("OnlineKarte")->setChecked(true);
    window_->tabs().setCurrentIndex(0);
    window_->details().map().repaint();
    EXPECT_TRUE(test::pumpUntil([&] { return server.requests() > 0; }, kDeadline));
}

}  // namespace
}  // namespace qr
