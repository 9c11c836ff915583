// What the flight book window asks of the book beyond the command line: which flights are
// kept in a file, an import that stops when asked and is completed by the next one, and a
// flight with its solution for the map and the export files.
#include <gtest/gtest.h>

#include "IgcMaker.h"
#include "export/ExportFlight.h"
#include "logbook/BookFlight.h"
#include "logbook/DownloadFlights.h"
#include "logbook/Logbook.h"

namespace qr::logbook {
namespace {

using test::FlightSpec;
using test::makeIgc;
using test::writeFile;

// Flights of one day, each one kilometre east of the one before.
FlightSpec nth(int n) {
    FlightSpec spec;
    spec.longitude += n * 0.015;
    spec.firstFix += n * 600;
    return spec;
}

class BookFilesTest : public ::testing::Test {
protected:
    Logbook& book() {
        if (!book_) book_ = std::make_unique<Logbook>(folder_ / "book.sqlite");
        return *book_;
    }
    std::string file(const std::string& name) const { return folder_ / name; }

    test::TempFolder folder_;
    std::unique_ptr<Logbook> book_;
};

TEST_F(BookFilesTest, AFlightHasAFileOnceSaveWroteItOrAnImportReadIt) {
    const std::string memory = test::readFile(QR_SAMPLE_MEMORY);
    const auto downloaded = book().addDownload(memory, file("downloads/d.qvd"));
    ASSERT_GE(downloaded.size(), 2u);
    writeFile(file("own.igc"), makeIgc(nth(0)));
    const std::int64_t imported =
        book().addIgc(makeIgc(nth(0)), Origin::Import, file("own.igc")).flight;
    EXPECT_EQ(book().flightsWithFile(), std::set<std::int64_t>{imported});

    // The logger's text of the download's first flight, written where save writes.
    writeFile(file("out/46CHaMu1.igc"), flightsOfDownload(memory).front().igc);
    (void)book().recordSavedFile(file("out/46CHaMu1.igc"));  // the check below looks
    EXPECT_EQ(book().flightsWithFile(),
              (std::set<std::int64_t>{downloaded.front().flight, imported}));
}

TEST_F(BookFilesTest, AnImportStopsBetweenTwoFilesAndTheNextOneCompletesIt) {
    for (int n = 0; n < 6; ++n)
        writeFile(file("season/f" + std::to_string(n) + ".igc"), makeIgc(nth(n)));
    std::stop_source stop;
    int reported = 0;
    const ImportTotals first = book().importFiles(
        findIgcFiles({file("season")}),
        [&](const FileReport&) {
            if (++reported == 2) stop.request_stop();
        },
        stop.get_token());
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(book().flights().size(), 2u);

    const ImportTotals second = book().importFiles(findIgcFiles({file("season")}), {});
    EXPECT_EQ(second.added, 4);
    EXPECT_EQ(second.alreadyThere, 2);
    EXPECT_EQ(book().flights().size(), 6u);
}

TEST_F(BookFilesTest, AFlightForTheMapAndTheFilesCarriesItsDayAndSolution) {
    FlightSpec spec = nth(0);
    spec.flying = 3600;
    const std::int64_t id = book().addIgc(makeIgc(spec), Origin::Import, file("f.igc")).flight;
    const BookFlight flight = bookFlight(book(), id, true);
    EXPECT_EQ(flight.name, "Flug 1, 2024-06-12 11:01 UTC, Hochalm (Vorschlag)");
    ASSERT_TRUE(flight.date);
    EXPECT_EQ(*flight.date, std::chrono::year(2024) / 6 / 12);
    EXPECT_EQ(flight.fixes.size(), 120u + 3600 + 120 + 1);
    ASSERT_TRUE(flight.solution);
    // The book's own score of the flight is the one the solution shows.
    EXPECT_GT(flight.solution->distanceKm, 30);
    EXPECT_FALSE(bookFlight(book(), id, false).solution);
    EXPECT_THROW(bookFlight(book(), id + 1, false), LogbookError);

    const std::string kml = exportDocument(ExportFormat::Kml, std::vector{flight});
    EXPECT_NE(kml.find("<name>Flug 1, 2024-06-12 11:01 UTC, Hochalm (Vorschlag)</name>"),
              std::string::npos);
    // A flight without a fix that places it gives no file.
    BookFlight nowhere = flight;
    for (flight::Fix& fix : nowhere.fixes) fix.valid = false;
    try {
        exportDocument(ExportFormat::Gpx, std::vector{nowhere});
        ADD_FAILURE() << "a file without a track";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), exports::kNothingToExportText);
    }
}

}  // namespace
}  // namespace qr::logbook
