#include <gtest/gtest.h>

#include <filesystem>

#include "session/DownloadKeep.h"
#include "support/TempFolder.h"

namespace qr {
namespace {

using archive::Kind;

struct Case {
    const char* what;
    DownloadEnd end;
    Kind window;       // EmptyDownload::KeepAsComplete
    Kind commandLine;  // EmptyDownload::KeepAsFailed
};

// {evaluated, isShort, hasTracks}
const Case kCases[] = {
    {"whole, with tracks", {true, false, true}, Kind::Complete, Kind::Complete},
    {"short of DATAFLASH USED", {true, true, true}, Kind::Cut, Kind::Cut},
    {"whole, no track", {true, false, false}, Kind::Complete, Kind::Failed},
    {"short, no track (noise of a wrong speed)", {true, true, false}, Kind::Cut, Kind::Failed},
    {"cut off or discarded", {false, false, true}, Kind::Cut, Kind::Cut},
    {"cut off, nothing split", {false, false, false}, Kind::Cut, Kind::Cut},
    {"cut off and short", {false, true, false}, Kind::Cut, Kind::Cut},
};

TEST(DownloadKeep, KindForEachEndUnderBothPolicies) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keptKind(c.end, EmptyDownload::KeepAsComplete), c.window);
        EXPECT_EQ(keptKind(c.end, EmptyDownload::KeepAsFailed), c.commandLine);
    }
}

TEST(DownloadKeep, TheFileNameSaysTheKindAndOnlyACompleteOneGoesToTheBook) {
    const test::TempFolder folder;
    const std::string path = folder.path() + "/downloads/";
    const std::pair<DownloadEnd, const char*> ends[] = {
        {{true, false, true}, "_000001.qvd"},
        {{true, true, true}, "_000002.cut.qvd"},
        {{true, false, false}, "_000003.failed.qvd"},
    };
    for (const auto& [end, suffix] : ends) {
        const KeptDownload kept = keepInArchive(path, "bytes", end, EmptyDownload::KeepAsFailed);
        EXPECT_TRUE(kept.path.starts_with(path) && kept.path.ends_with(suffix)) << kept.path;
        EXPECT_EQ(kept.complete(), kept.kind == Kind::Complete);
        EXPECT_TRUE(std::filesystem::is_regular_file(kept.path)) << kept.path;
    }
}

}  // namespace
}  // namespace qr
