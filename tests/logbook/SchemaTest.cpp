// The book's file: versions and their migration, and what happens to files that are damaged,
// another program's, a newer version's, or that fill the disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "IgcMaker.h"
#include "logbook/Connection.h"
#include "logbook/Logbook.h"
#include "logbook/Schema.h"

namespace qr::logbook {
namespace {

using test::FlightSpec;
using test::makeIgc;

std::string schemaOf(Database& database) {
    std::string text;
    Statement rows(database, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
    while (rows.step())
        text += rows.text(0) + " " + rows.text(1) + " " + rows.text(2) + ": " + rows.text(3) + "\n";
    return text;
}

std::string fixtureBook(const test::TempFolder& folder) {
    const std::string path = folder / "v1.sqlite";
    Database database(path, Database::Mode::ReadWriteCreate);
    database.exec(test::readFile(QR_LOGBOOK_DATA "/book-v1.sql"));
    return path;
}

FlightSpec flightNumber(int n) {
    FlightSpec spec;
    spec.longitude += 0.05 * n;  // 3.8 km apart: own fingerprints, no second recorders
    spec.site = "Platz " + std::to_string(n);
    return spec;
}

TEST(Schema, TheFixtureOfVersion1IsWhatVersion1Made) {
    test::TempFolder folder;
    Database fixture(fixtureBook(folder), Database::Mode::ReadWrite);
    Database made(folder / "made.sqlite", Database::Mode::ReadWriteCreate);
    schema::migrate(made, 1);
    EXPECT_EQ(schemaOf(made), schemaOf(fixture));
    EXPECT_EQ(schema::versionOf(made), 1);
    EXPECT_EQ(made.integerOf("PRAGMA application_id"), fixture.integerOf("PRAGMA application_id"));
}

TEST(Schema, ABookOfVersion1IsBroughtToTheCurrentVersion) {
    test::TempFolder folder;
    const std::string path = fixtureBook(folder);
    Logbook book(path);
    EXPECT_EQ(schema::versionOf(book.database()), schema::kCurrentVersion);
    // The two logs of one flight are now one flight and a second recorder's log.
    EXPECT_EQ(book.flight(2)->sameAs, 1);
    EXPECT_EQ(book.flight(1)->repeats, (std::vector<std::int64_t>{2}));
    ASSERT_EQ(book.flights().size(), 2u);
    EXPECT_EQ(book.statistics(GroupBy::Year).back().flights, 2);
    EXPECT_EQ(book.flight(1)->comment, "erster Logger");
    EXPECT_EQ(book.flight(1)->xcontest->points, 30.5);
    // The site of version 1 is found by the R*Tree of version 2.
    FlightSpec near;
    near.date = "140624";
    near.latitude = 47.2822 + 100 / test::kMetresPerDegree;
    near.longitude = 11.5274;
    near.site = "";
    const AddResult added = book.addIgc(makeIgc(near), Origin::Import, folder / "near.igc");
    EXPECT_EQ(book.flight(added.flight)->site, "Hochalm");
    EXPECT_EQ(book.database().integerOf("SELECT count(*) FROM pragma_foreign_key_check"), 0);
    Statement check(book.database(), "PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), "ok");
    // A second opening finds nothing to do.
    Logbook again(path);
    EXPECT_EQ(again.flights().size(), 3u);
}

// A book of a few flights, closed (checkpointed into the one file).
std::string realBook(const test::TempFolder& folder, int flights) {
    const std::string path = folder / "book.sqlite";
    Logbook book(path);
    for (int n = 0; n < flights; ++n)
        (void)book.addIgc(makeIgc(flightNumber(n)), Origin::Import, folder / "x.igc");
    return path;
}

TEST(DamagedBook, AFileThatIsNoBookIsNamedAndLeftAsItIs) {
    using Kind = LogbookError::Kind;
    const struct {
        const char* what;
        std::function<void(const std::string& path)> damage;
        Kind kind;
    } cases[] = {
        {"garbage",
         [](const std::string& path) {
             std::string bytes(20000, '\0');
             for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
             test::writeFile(path, bytes);
         },
         Kind::Damaged},
        {"cut to half",
         [](const std::string& path) {
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         },
         Kind::Damaged},
        {"cut inside the header",
         [](const std::string& path) { std::filesystem::resize_file(path, 60); }, Kind::Damaged},
        {"pages overwritten behind the first",
         [](const std::string& path) {
             std::string bytes = test::readFile(path);
             for (std::size_t i = 16384; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
             test::writeFile(path, bytes);
         },
         Kind::Damaged},
        {"another program's database",
         [](const std::string& path) {
             std::filesystem::remove(path);
             Database other(path, Database::Mode::ReadWriteCreate);
             other.exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x')");
         },
         Kind::NotABook},
        {"a newer version's book",
         [](const std::string& path) {
             Database newer(path, Database::Mode::ReadWrite);
             newer.exec("PRAGMA user_version = 9");
         },
         Kind::NotABook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const std::string path = realBook(folder, 6);
        c.damage(path);
        const std::string before = test::readFile(path);
        try {
            // Opening may pass where only later pages are damaged; using the book may not.
            Logbook book(path);
            book.flights();
            book.statistics(GroupBy::Site);
            (void)book.addIgc(makeIgc(flightNumber(99)), Origin::Import, folder / "new.igc");
            ADD_FAILURE() << "no error";
        } catch (const LogbookError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_TRUE(test::readFile(path) == before) << "the file changed";
    }
}

TEST(DamagedBook, AnEmptyFileBecomesABook) {
    test::TempFolder folder;
    test::writeFile(folder / "empty.sqlite", "");
    Logbook book(folder / "empty.sqlite");
    EXPECT_EQ(schema::versionOf(book.database()), schema::kCurrentVersion);
}

TEST(DamagedBook, AMissingBookIsMadeOnlyWhenAsked) {
    test::TempFolder folder;
    try {
        Logbook book(folder / "none.sqlite", Logbook::Open::Existing);
        ADD_FAILURE();
    } catch (const LogbookError& e) {
        EXPECT_EQ(e.kind(), LogbookError::Kind::Access);
        EXPECT_NE(std::string(e.what()).find(folder / "none.sqlite"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "none.sqlite"));
    Logbook made(folder / "deep/er/book.sqlite");
    EXPECT_TRUE(std::filesystem::exists(folder / "deep/er/book.sqlite"));
}

// The book's size limit stands in for a full disk: SQLite fails the write the same way
// (SQLITE_FULL). The command line's test fills a real small file system.
TEST(FullBook, TheFlightThatDoesNotFitIsNotThereAndTheRestIs) {
    test::TempFolder folder;
    for (int n = 0; n < 8; ++n)
        test::writeFile(folder / ("in/" + std::to_string(n) + ".igc"), makeIgc(flightNumber(n)));
    std::vector<FileReport> reports;
    {
        Logbook book(folder / "book.sqlite");
        (void)book.addIgc(makeIgc(flightNumber(0)), Origin::Import, folder / "in/0.igc");
        const std::int64_t pages = book.database().integerOf("PRAGMA page_count");
        book.database().exec("PRAGMA max_page_count = " + std::to_string(pages + 20));
        try {
            book.importPaths({folder / "in"}, [&](const FileReport& r) { reports.push_back(r); });
            ADD_FAILURE() << "no error";
        } catch (const LogbookError& e) {
            EXPECT_EQ(e.kind(), LogbookError::Kind::Full);
            EXPECT_NE(std::string(e.what()).find("Zu wenig Speicherplatz"), std::string::npos)
                << e.what();
        }
        EXPECT_GE(reports.size(), 2u);  // the first again, and at least one that fitted
        EXPECT_LT(reports.size(), 8u);
        EXPECT_EQ(static_cast<std::size_t>(book.flights().size()), reports.size());
    }
    {
        Database check(folder / "book.sqlite", Database::Mode::ReadOnly);
        Statement integrity(check, "PRAGMA integrity_check");
        ASSERT_TRUE(integrity.step());
        EXPECT_EQ(integrity.text(0), "ok");
        EXPECT_EQ(check.integerOf("SELECT count(*) FROM flight f LEFT JOIN igc i"
                                  " ON i.id = f.igc_id WHERE i.id IS NULL"),
                  0);
    }
    // With room again the same import completes, without a duplicate.
    Logbook book(folder / "book.sqlite");
    ImportTotals totals = book.importPaths({folder / "in"}, {});
    EXPECT_EQ(totals.added + totals.alreadyThere, 8);
    EXPECT_EQ(book.flights().size(), 8u);
}

}  // namespace
}  // namespace qr::logbook
