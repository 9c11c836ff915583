// The main window fills the flight book beside its own road: a kept download adds its flights,
// a written file is recorded with its path; a book that cannot be opened is said in the error
// panel and stops neither the download nor the save.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QTemporaryDir>

#include "logbook/Logbook.h"
#include "session/BookKeeper.h"
#include "settings/SettingsStore.h"
#include "support/EventPump.h"
#include "support/WindowDriver.h"

namespace qr {
namespace {

// Two flights on 8 December 2026.
std::string memory() {
    std::string answer = "AQVD 001\r\nHFDTE081226\r\n";
    for (int i = 0; i < 20; ++i)
        answer += "B10" + std::to_string(10 + i) + "004807123N01131234EA0050000600\r\n";
    answer += "AQVD 002\r\nHFDTE081226\r\n";
    for (int i = 0; i < 20; ++i)
        answer += "B13" + std::to_string(10 + i) + "004807123N01131234EA0050000600\r\n";
    return answer;
}

class WindowBook : public ::testing::Test, protected test::MainWindowDriver {
protected:
    WindowBook() : MainWindowDriver("quendarix-reader") {}

    void SetUp() override { showWithoutLogger(); }

    bool settled() {
        return test::pumpUntil([&] { return !window->bookKeeper().busy(); },
                               std::chrono::seconds(60));
    }
    std::string bookPath() const {
        return config.path().toStdString() + "/data/QuendarixReader/flugbuch.sqlite";
    }
};

// The new button overlaps no control of the window, in the window's first state and with
// the track list open, and asks for the flight book window.
TEST_F(WindowBook, TheButtonFlugbuchLiesWhereNoOtherControlIs) {
    QPushButton* flugbuch = button("ButtonFlugbuch");
    EXPECT_EQ(flugbuch->text(), "Flug&buch");
    // Its key is one no other control of the window has: Alt+F stays "Logger o&ff".
    const QKeySequence key = QKeySequence::mnemonic(flugbuch->text());
    EXPECT_EQ(key, QKeySequence(Qt::ALT | Qt::Key_B));
    for (const QPushButton* other : window->findChildren<QPushButton*>()) {
        if (other == flugbuch) continue;
        EXPECT_NE(QKeySequence::mnemonic(other->text()), key) << other->objectName().toStdString();
    }
    EXPECT_EQ(flugbuch->geometry(), QRect(441, 457, 92, 25));
    EXPECT_TRUE(flugbuch->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(flugbuch->accessibleDescription().isEmpty());
    const auto overlaps = [&] {
        QStringList found;
        for (const QWidget* other : flugbuch->parentWidget()->findChildren<QWidget*>(
                 QString(), Qt::FindDirectChildrenOnly))
            if (other != flugbuch && other->isVisible() &&
                other->geometry().intersects(flugbuch->geometry()))
                found << other->objectName();
        return found;
    };
    EXPECT_TRUE(overlaps().isEmpty()) << overlaps().join(", ").toStdString();
    ASSERT_TRUE(openTrackList(memory()));
    EXPECT_TRUE(flugbuch->isVisible());
    EXPECT_TRUE(overlaps().isEmpty()) << overlaps().join(", ").toStdString();

    int asked = 0;
    QObject::connect(window.get(), &TZelmor::logbookRequested, [&] { ++asked; });
    flugbuch->click();
    EXPECT_EQ(asked, 1);
}

TEST_F(WindowBook, AKeptDownloadAddsItsFlightsAndAWrittenFileIsRecorded) {
    window->setSigner([](const std::string& path) { test::appendTestSignature(path); });
    ASSERT_TRUE(openTrackList(memory()));
    ASSERT_TRUE(settled());
    {
        logbook::Logbook book(bookPath(), logbook::Logbook::Open::Existing);
        EXPECT_EQ(book.flights().size(), 2u);
        EXPECT_TRUE(book.flightsWithFile().empty());
    }
    QTemporaryDir folder;
    chooseTrack(0);
    answerHeaderDialog(test::plausibleHeader("Hans Muster", "HaMu", folder.path() + "/"));
    get<QPushButton>("ButtonFertig")->click();
    ASSERT_TRUE(writtenFile());
    ASSERT_TRUE(settled());
    logbook::Logbook book(bookPath(), logbook::Logbook::Open::Existing);
    EXPECT_EQ(book.flights().size(), 2u);  // the same flight, now with its file
    EXPECT_EQ(book.flightsWithFile().size(), 1u);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("\n").toStdString();
    EXPECT_FALSE(panel(2).startsWith("Flugbuch")) << panel(2).toStdString();
}

TEST_F(WindowBook, ABookThatCannotBeOpenedStopsNeitherTheDownloadNorTheSave) {
    // A folder where the book's file should be.
    const QString blocked = config.path() + "/buch";
    QDir().mkpath(blocked);
    context.settings().writeString("Flugbuch", "Datei", blocked);
    window->setSigner([](const std::string& path) { test::appendTestSignature(path); });
    int failures = 0;
    QObject::connect(&window->bookKeeper(), &BookKeeper::failed, [&] { ++failures; });
    ASSERT_TRUE(openTrackList(memory()));
    EXPECT_TRUE(test::pumpUntil([&] { return failures == 1; }, std::chrono::seconds(60)));
    EXPECT_TRUE(panel(2).startsWith("Flugbuch: ")) << panel(2).toStdString();
    EXPECT_EQ(QDir(config.archivePath()).entryList(QDir::Files).size(), 1);

    QTemporaryDir folder;
    chooseTrack(0);
    answerHeaderDialog(test::plausibleHeader("Hans Muster", "HaMu", folder.path() + "/"));
    get<QPushButton>("ButtonFertig")->click();
    const auto written = writtenFile();
    ASSERT_TRUE(written);
    EXPECT_TRUE(QFile::exists(*written));
    EXPECT_TRUE(test::pumpUntil([&] { return failures == 2; }, std::chrono::seconds(60)));
    EXPECT_TRUE(panel(2).startsWith("Flugbuch: ")) << panel(2).toStdString();
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("\n").toStdString();
}

// A written file that the book cannot read back (here: gone before it looked) came back as a
// report that no one read: the book missed the file and nothing said so.
TEST(BookKeeperFailures, AWrittenFileTheBookCannotReadIsAFailure) {
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString();
    BookKeeper keeper([&] { return path + "/flugbuch.sqlite"; });
    QStringList failures;
    QObject::connect(&keeper, &BookKeeper::failed, [&](const QString& text) { failures << text; });
    keeper.recordSavedFile(path + "/46CHaMu1.igc");
    EXPECT_TRUE(test::pumpUntil([&] { return !failures.isEmpty(); }, std::chrono::seconds(60)));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("Flugbuch: ")) << failures[0].toStdString();
}

}  // namespace
}  // namespace qr
