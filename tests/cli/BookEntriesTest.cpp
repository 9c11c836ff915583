// The command line's flight book beside the road: a failure of the book is a warning on
// standard error, never a silent loss.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/BookEntries.h"
#include "support/TempFolder.h"

namespace qr::cli {
namespace {

using ::testing::HasSubstr;

// A saved file that the book cannot read back (here: gone before it looked) was reported as
// a result that no one read, so save said nothing while the book missed the file.
TEST(BookEntries, ASavedFileTheBookCannotReadIsWarnedAbout) {
    test::TempFolder folder;
    GlobalOptions options;
    options.logbook = folder.path() + "/flugbuch.sqlite";
    std::ostringstream out, err;
    CliContext context(options, out, err, false, false);
    BookEntries(context).recordSavedFile(folder.path() + "/46CHaMu1.igc");
    EXPECT_THAT(err.str(), HasSubstr("Flugbuch: "));
    EXPECT_THAT(err.str(), HasSubstr("'quendarix-cli log import ORDNER' trägt sie nach"));
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace qr::cli
