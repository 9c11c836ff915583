// A trace read back as the logger's answers, sentence by sentence (qvdsim --replay).
#include <gtest/gtest.h>

#include <stdexcept>

#include "qvdsim/ReplayScript.h"

namespace qr::sim {
namespace {

using std::chrono::microseconds;

// Two programs on one file: 100 on COM1 (status, download with a hang-up), 200 on COM2
// (status twice); the lines of the two interleave.
const char* const kTrace =
    "1000 100 COM1 4800 open /dev/pts/3\n"
    "1010 100 COM1 4800 rx stale\n"  // before any sentence: not an answer
    "1100 100 COM1 4800 tx \\n\\r$PQVD,ST\n"
    "1150 200 COM2 4800 tx $PQVD,STA\\r\\n\n"
    "1200 100 COM1 4800 tx A\\r\\n\n"  // the sentence completes here
    "1250 200 COM2 4800 rx FIRST\\r\\n\n"
    "1300 100 COM1 4800 rx STATUS 1\\r\\n\n"
    "1400 100 COM1 4800 rx STATUS 2\\r\\n\n"
    "1500 200 COM2 4800 tx $PQVD,STA\\r\\n\n"
    "1600 200 COM2 4800 rx SECOND\\r\\n\n"
    "2000 100 COM1 4800 tx $PQVD,IGC,5\\r\\n\n"
    "2200 100 COM1 115200 speed 4800\n"
    "2200 100 COM1 115200 tx $PQVD,OFF\\r\\n\n"  // sent at the wrong speed: noise to the logger
    "2300 100 COM1 115200 rx \\x80AQVD\n"
    "2400 100 COM1 115200 rx 001\n"
    "9000 100 COM1 115200 failure Error writing dcb (5), Input/output error\n"
    "9000 100 COM1 115200 error 0x0400 CE_IOE\n"
    "9100 100 COM1 115200 close\n"
    "9200 200 COM2 4800 rx cut of";  // unfinished: the trace ends inside a line

TEST(ReplayScript, EachSentenceGetsWhatFollowedItsTurnInTheTrace) {
    ReplayScript script(kTrace);
    EXPECT_EQ(script.answersLeft(), 4u);

    struct Piece {
        long after;
        int bps;
        const char* bytes;
        bool hangUp;
    };
    const auto expect = [&](const std::string& sentence, std::vector<Piece> pieces) {
        SCOPED_TRACE(sentence);
        const std::optional<ReplayAnswer> answer = script.answerTo(sentence);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->size(), pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ((*answer)[i].after, microseconds(pieces[i].after)) << i;
            EXPECT_EQ((*answer)[i].bitsPerSecond, pieces[i].bps) << i;
            EXPECT_EQ((*answer)[i].bytes, pieces[i].bytes) << i;
            EXPECT_EQ((*answer)[i].hangUp, pieces[i].hangUp) << i;
        }
    };
    // The first status of the file is the second program's (its own answer only), the
    // second that of the first program, the third the second program's second.
    expect("$PQVD,STA\r\n", {{100, 4800, "FIRST\r\n", false}});
    expect("$PQVD,STA\r\n",
           {{100, 4800, "STATUS 1\r\n", false}, {200, 4800, "STATUS 2\r\n", false}});
    expect("$PQVD,STA\r\n", {{100, 4800, "SECOND\r\n", false}});
    // The hang-up right after the last bytes that came, not when the program met it.
    expect("$PQVD,IGC,5\r\n", {{300, 115200,
                                "\x80"
                                "AQVD",
                                false},
                               {400, 115200, "001", false},
                               {400, 115200, "", true}});
    EXPECT_EQ(script.answerTo("$PQVD,STA\r\n"), std::nullopt);  // none left
    EXPECT_EQ(script.answerTo("$PQVD,OFF\r\n"), std::nullopt);  // never heard
    EXPECT_EQ(script.answersLeft(), 0u);
}

TEST(ReplayScript, AFileThatIsNoTraceIsRefusedNamingTheLine) {
    try {
        ReplayScript("1 2 COM1 4800 open /dev/pts/1\n\nnot a trace line\n");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "line 3 is no trace line");
    }
    EXPECT_EQ(ReplayScript("").answersLeft(), 0u);
}

}  // namespace
}  // namespace qr::sim
