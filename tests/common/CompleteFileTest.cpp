// Files that are complete or absent: naming without replacing on file systems that lack a
// way of naming, the temporary files a killed run leaves behind, those a signal removes, and
// the lock of a folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "common/TemporaryFiles.h"
#include "common/WholeFile.h"
#include "support/Pipe.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/qr-complete-XXXXXX";
        path_ = ::mkdtemp(pattern);
        path_ += "/";
    }
    ~TempFolder() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name, const std::string& bytes = "x") const {
        std::ofstream(path_ + name, std::ios::binary) << bytes;
        return path_ + name;
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(path_)) out.insert(e.path().filename());
        return out;
    }

private:
    std::string path_;
};

int failWith(int err) {
    errno = err;
    return -1;
}

// FAT on a USB stick: no renameat2 flags (as some kernels and FUSE file systems answer) and
// no hard links.
const NamingCalls kNoFlagsNoLinks{
    [](const char*, const char*) { return failWith(EINVAL); },
    [](const char*, const char*) { return failWith(EPERM); },
    ::rename,
};
// No renameat2 flags, but hard links.
const NamingCalls kNoFlags{
    [](const char*, const char*) { return failWith(EINVAL); },
    ::link,
    ::rename,
};

TEST(NameWithoutReplacing, WorksWhereTheFileSystemLacksAWayAndNeverReplaces) {
    for (const NamingCalls* calls : {&systemNamingCalls(), &kNoFlags, &kNoFlagsNoLinks}) {
        TempFolder folder;
        const std::string from = folder.file(".temp", "complete");
        EXPECT_TRUE(nameWithoutReplacing(from, folder.path() + "46CHaMu1.igc", *calls));
        EXPECT_EQ(folder.names(), std::set<std::string>{"46CHaMu1.igc"});
        EXPECT_EQ(readWholeFile(folder.path() + "46CHaMu1.igc"), "complete");

        const std::string second = folder.file(".second", "rival");
        EXPECT_FALSE(nameWithoutReplacing(second, folder.path() + "46CHaMu1.igc", *calls));
        EXPECT_EQ(readWholeFile(folder.path() + "46CHaMu1.igc"), "complete");
        EXPECT_EQ(readWholeFile(second), "rival");
    }
}

TEST(NameWithoutReplacing, OtherFailuresAreFileErrors) {
    TempFolder folder;
    const std::string from = folder.file(".temp");
    EXPECT_THROW((void)nameWithoutReplacing(from, folder.path() + "missing/x.igc", kNoFlagsNoLinks),
                 EInOutError);
    EXPECT_EQ(folder.names(), std::set<std::string>{".temp"});
}

TEST(TemporaryNames, SayWhoseTheyAre) {
    const std::string name = temporaryName("/some/folder/.46CHaMu1.igc.");
    const std::string own = ".46CHaMu1.igc." + std::to_string(::getpid()) + "-";
    ASSERT_TRUE(name.starts_with("/some/folder/" + own)) << name;
    EXPECT_EQ(temporaryNameOwner(name.substr(13)), ::getpid());

    struct Case {
        const char* name;
        pid_t owner;  // 0: not ours
    };
    const Case cases[] = {
        {".46CHaMu1.igc.4711-Ab3dE9.qrtmp", 4711},
        {".2026-12-10_143012_000001.qvd.12-aaaaaa.qrtmp", 12},
        {".qr-geojson-99-Zz09aB.qrtmp", 99},
        {"46CHaMu1.igc.4711-Ab3dE9.qrtmp", 0},    // not hidden: a user's file
        {".46CHaMu1.igc.Ab3dE9", 0},              // the names of older versions
        {".46CHaMu1.igc.4711-Ab3dE.qrtmp", 0},    // five random characters
        {".46CHaMu1.igc.4711-Ab3d_9.qrtmp", 0},   //
        {".46CHaMu1.igc.-Ab3dE9.qrtmp", 0},       // no process
        {".46CHaMu1.igc.0-Ab3dE9.qrtmp", 0},      //
        {".4711-Ab3dE9.qrtmp", 4711},             // an empty prefix after the dot
        {".46CHaMu1.igc.4711-Ab3dE9.qrtmp~", 0},  //
    };
    for (const Case& c : cases) {
        const auto owner = temporaryNameOwner(c.name);
        EXPECT_EQ(owner.value_or(0), c.owner) << c.name;
    }
}

// A process id that is surely not running: a child that has ended and been waited for.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void age(const std::string& path, std::chrono::seconds by) {
    const auto when = std::chrono::system_clock::now() - by;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch());
    const timespec times[2] = {{seconds.count(), 0}, {seconds.count(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(TemporaryNames, OnlyWhatAKilledRunLeftBehindIsRemoved) {
    TempFolder folder;
    const std::string gone = std::to_string(endedProcess());
    const std::string alive = std::to_string(::getpid());
    using std::chrono::minutes;
    struct Case {
        std::string name;
        minutes old;
        bool removed;
    };
    const Case cases[] = {
        {"." + gone + "-aaaaaa.qrtmp", minutes(2), true},    // its process is gone
        {"." + gone + "-bbbbbb.qrtmp", minutes(0), false},   // ... but it changed just now
        {"." + alive + "-cccccc.qrtmp", minutes(2), false},  // still being written
        {"." + alive + "-dddddd.qrtmp", minutes(61), true},  // an hour: whoever wrote it
        {".46CHaMu1.igc.Ab3dE9", minutes(600), false},       // not recognisably ours
        {gone + "-eeeeee.qrtmp", minutes(600), false},       // not hidden
        {"46CHaMu1.igc", minutes(600), false},
    };
    for (const Case& c : cases) {
        folder.file(c.name);
        age(folder.path() + c.name, c.old);
    }
    // A folder and a link with our names are never ours to remove.
    fs::create_directory(folder.path() + "." + gone + "-ffffff.qrtmp");
    fs::create_symlink(folder.path() + "46CHaMu1.igc",
                       folder.path() + "." + gone + "-gggggg.qrtmp");
    age(folder.path() + "." + gone + "-ffffff.qrtmp", minutes(600));
    age(folder.path() + "." + gone + "-gggggg.qrtmp", minutes(600));

    // The first temporary file of the run in that folder clears up.
    { TemporaryFile temp(folder.path() + ".46CHaMu2.igc."); }
    const std::set<std::string> names = folder.names();
    for (const Case& c : cases) EXPECT_EQ(names.count(c.name) == 0, c.removed) << c.name;
    EXPECT_EQ(names.size(), 7u);
}

TEST(TemporaryNames, TheFilesBeingWrittenGoAtASignal) {
    TempFolder folder;
    TemporaryFile kept(folder.path() + ".a.");
    kept.handle().write("complete");
    ASSERT_TRUE(kept.commit([&](int) { return std::optional(folder.path() + "a.igc"); }));
    TemporaryFile writing(folder.path() + ".b.");
    writing.handle().write("half");
    removeLiveTemporaryFiles();
    EXPECT_EQ(folder.names(), std::set<std::string>{"a.igc"});
}

TEST(FolderLock, ASecondWriterWaitsForTheFirst) {
    TempFolder folder;
    const test::Pipe held = test::openPipe();
    const test::Pipe release = test::openPipe();
    ASSERT_TRUE(held.readEnd && release.readEnd);
    const pid_t child = ::fork();
    if (child == 0) {
        const FolderLock lock(folder.path());
        char byte = lock.held() ? 1 : 0;
        (void)!::write(held.writeEnd.get(), &byte, 1);
        (void)!::read(release.readEnd.get(), &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(held.readEnd.get(), &byte, 1), 1);
    ASSERT_EQ(byte, 1);
    int waited = 0;
    const FolderLock lock(folder.path(), [&] {
        ++waited;
        (void)!::write(release.writeEnd.get(), &byte, 1);  // the first writer is done
    });
    EXPECT_TRUE(lock.held());
    EXPECT_EQ(waited, 1);
    ::waitpid(child, nullptr, 0);
    // A folder that does not exist is not locked, and nothing is thrown.
    EXPECT_FALSE(FolderLock(folder.path() + "missing/").held());
}

}  // namespace
}  // namespace qr
