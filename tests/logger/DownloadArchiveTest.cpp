// The archive of kept downloads: names, order, complete-or-absent writing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "common/Errors.h"
#include "common/WholeFile.h"
#include "logger/DownloadArchive.h"

namespace qr::archive {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/qr-archive-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string path() const { return path_ + "/"; }

private:
    std::string path_;
};

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

constexpr Stamp kStamp{2026, 12, 10, 14, 30, 12};

TEST(DownloadArchive, FolderFollowsTheXdgRules) {
    EXPECT_EQ(folderFor("/data", "/home/a"), "/data/QuendarixReader/downloads/");
    EXPECT_EQ(folderFor("/data/", "/home/a"), "/data/QuendarixReader/downloads/");
    EXPECT_EQ(folderFor("", "/home/a"), "/home/a/.local/share/QuendarixReader/downloads/");
    // A relative XDG_DATA_HOME is to be ignored.
    EXPECT_EQ(folderFor("rel", "/home/a"), "/home/a/.local/share/QuendarixReader/downloads/");
}

TEST(DownloadArchive, NamesCarryTheLocalDateAndTimeAndTheRunningNumber) {
    EXPECT_EQ(fileName(kStamp, 7, Kind::Complete), "2026-12-10_143012_000007.qvd");
    EXPECT_EQ(fileName(kStamp, 7, Kind::Cut), "2026-12-10_143012_000007.cut.qvd");
    EXPECT_EQ(fileName(kStamp, 7, Kind::Failed), "2026-12-10_143012_000007.failed.qvd");
    EXPECT_EQ(fileName({2027, 1, 2, 3, 4, 5}, 1234567, Kind::Complete),
              "2027-01-02_030405_1234567.qvd");
}

TEST(DownloadArchive, ParsesItsOwnNamesOldAndNew) {
    struct Case {
        const char* name;
        bool valid;
        std::uint64_t sequence;
        int number;
        Kind kind;
    };
    const Case cases[] = {
        // Names from before the running number stay readable.
        {"2026-12-10_143012.qvd", true, 0, 1, Kind::Complete},
        {"2026-12-10_143012-2.qvd", true, 0, 2, Kind::Complete},
        {"2026-12-10_143012-17.cut.qvd", true, 0, 17, Kind::Cut},
        {"2026-12-10_143012.cut.qvd", true, 0, 1, Kind::Cut},
        {"2026-12-10_143012_000007.qvd", true, 7, 1, Kind::Complete},
        {"2026-12-10_143012_000007.cut.qvd", true, 7, 1, Kind::Cut},
        {"2026-12-10_143012_000012.failed.qvd", true, 12, 1, Kind::Failed},
        {"2026-12-10_143012_1234567.qvd", true, 1234567, 1, Kind::Complete},
        {".2026-12-10_143012_000007.qvd.4711-Ab3dE9.qrtmp", false, 0, 0, Kind::Complete},
        {"2026-12-10_143012_000000.qvd", false, 0, 0, Kind::Complete},
        {"2026-12-10_143012_07.qvd", false, 0, 0, Kind::Complete},
        {"2026-12-10_143012_00000x.qvd", false, 0, 0, Kind::Complete},
        {"2026-12-10_143012-1.qvd", false, 0, 0, Kind::Complete},
        {"2026-12-10_143012-.qvd", false, 0, 0, Kind::Complete},
        {"2026-12-10-143012.qvd", false, 0, 0, Kind::Complete},
        {"2026-12-10_143012.bad.qvd", false, 0, 0, Kind::Complete},
        {"notes.qvd", false, 0, 0, Kind::Complete},
        {".qvd", false, 0, 0, Kind::Complete},
        {"2026-12-10_143012.igc", false, 0, 0, Kind::Complete},
    };
    for (const Case& c : cases) {
        const auto key = parseFileName(c.name);
        ASSERT_EQ(key.has_value(), c.valid) << c.name;
        if (!key) continue;
        EXPECT_EQ(key->stamp, "2026-12-10_143012") << c.name;
        EXPECT_EQ(key->sequence, c.sequence) << c.name;
        EXPECT_EQ(key->number, c.number) << c.name;
        EXPECT_EQ(key->kind, c.kind) << c.name;
    }
}

TEST(DownloadArchive, KeepsTheBytesUnderTheNextNumberAndNeverReplacesAName) {
    TempFolder folder;
    const std::string inner = folder.path() + "a/b/";  // created when missing
    const std::string bytes("AQVD1\r\nB\0x\r\n", 11);
    const std::string first = keep(inner, bytes, kStamp, Kind::Complete);
    const std::string second = keep(inner, "other", kStamp, Kind::Complete);
    const std::string cut = keep(inner, "half", kStamp, Kind::Cut);
    // A number taken by a file written meanwhile: the next one.
    std::ofstream(inner + fileName(kStamp, 5, Kind::Failed)) << "x";
    const std::string fifth = keep(inner, "noise", kStamp, Kind::Failed);
    EXPECT_EQ(first, inner + "2026-12-10_143012_000001.qvd");
    EXPECT_EQ(second, inner + "2026-12-10_143012_000002.qvd");
    EXPECT_EQ(cut, inner + "2026-12-10_143012_000003.cut.qvd");
    EXPECT_EQ(fifth, inner + "2026-12-10_143012_000006.failed.qvd");
    EXPECT_EQ(readWholeFile(first), bytes);
    EXPECT_EQ(readWholeFile(second), "other");
    EXPECT_EQ(namesIn(inner).size(), 5u);  // no temporary file left
}

TEST(DownloadArchive, AFolderThatCannotTakeItSaysWhyAndLeavesNothing) {
    TempFolder folder;
    std::ofstream(folder.path() + "file") << "x";
    fs::create_symlink(folder.path() + "loop-b", folder.path() + "loop-a");
    fs::create_symlink(folder.path() + "loop-a", folder.path() + "loop-b");
    struct Case {
        std::string folder;
        std::string text;
    };
    const Case cases[] = {
        {folder.path() + "file/",
         "Ungültiger Dateiname (" + folder.path() + "file ist eine Datei, kein Ordner)"},
        {folder.path() + "file/downloads/",
         "Ungültiger Dateiname (" + folder.path() + "file ist eine Datei, kein Ordner)"},
        {folder.path() + "loop-a/downloads/",
         "Ungültiger Dateiname (" + folder.path() + "loop-a: Schleife symbolischer Links)"},
    };
    for (const Case& c : cases) {
        try {
            keep(c.folder, "bytes", kStamp, Kind::Complete);
            ADD_FAILURE() << "no error for " << c.folder;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.what(), c.text);
        }
    }
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"file", "loop-a", "loop-b"}));
}

TEST(DownloadArchive, NewestGoesByTheRunningNumberNotTheClock) {
    TempFolder folder;
    EXPECT_TRUE(completeNewestFirst(folder.path() + "missing/").empty());
    EXPECT_TRUE(completeNewestFirst(folder.path()).empty());
    // Old names: by their date and time, then their "-n".
    for (const char* name :
         {"2026-12-10_143012.qvd", "2026-12-10_143012-2.qvd", "2026-12-09_235959-9.qvd",
          "2026-12-10_143012-10.qvd", "2026-12-11_000000.cut.qvd", ".2026-12-12_000000.qvd.abcdef",
          "zzz.qvd"})
        std::ofstream(folder.path() + name) << "x";
    EXPECT_EQ(
        completeNewestFirst(folder.path()),
        (std::vector<std::string>{
            folder.path() + "2026-12-10_143012-10.qvd", folder.path() + "2026-12-10_143012-2.qvd",
            folder.path() + "2026-12-10_143012.qvd", folder.path() + "2026-12-09_235959-9.qvd"}));
    // The clock went back an hour (the autumn change, a wrong clock): the new download is
    // the newest all the same, and a failed or cut one never is.
    const std::string older = keep(folder.path(), "a", {2026, 12, 10, 14, 0, 0}, Kind::Complete);
    const std::string newer = keep(folder.path(), "b", {2026, 12, 10, 13, 0, 0}, Kind::Complete);
    keep(folder.path(), "c", {2026, 12, 10, 13, 5, 0}, Kind::Failed);
    keep(folder.path(), "d", {2026, 12, 10, 13, 6, 0}, Kind::Cut);
    const std::vector<std::string> order = completeNewestFirst(folder.path());
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], newer);
    EXPECT_EQ(order[1], older);
}

TEST(WholeFile, ReadErrorsGoThroughTheFileLayer) {
    EXPECT_THROW(readWholeFile("/nonexistent/qr.qvd"), EInOutError);
    EXPECT_THROW(readWholeFile("/tmp"), EInOutError);
}

}  // namespace
}  // namespace qr::archive
