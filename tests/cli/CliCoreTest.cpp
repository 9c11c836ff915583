// The command line's plain parts: options, progress texts, signals, tables, saved flights.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "cli/CliErrors.h"
#include "cli/FlightTable.h"
#include "cli/Options.h"
#include "cli/Progress.h"
#include "cli/SavedFlights.h"
#include "cli/ScoreTable.h"
#include "cli/Signals.h"
#include "cli/TextTable.h"
#include "common/CompleteFile.h"

namespace qr::cli {
namespace {

TEST(CliOptions, GlobalOptionsBeforeTheCommand) {
    const GlobalOptions o = parseGlobalOptions(
        {"--config", "/x.ini", "--port=COM3", "--speed", "115200", "-q", "save", "--all", "-q"});
    EXPECT_EQ(o.config, "/x.ini");
    EXPECT_EQ(o.port, "COM3");
    EXPECT_EQ(o.speedIndex, 5);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.command, "save");
    EXPECT_EQ(o.args, (std::vector<std::string>{"--all", "-q"}));  // the command's own
    EXPECT_TRUE(parseGlobalOptions({"--help"}).help);
    EXPECT_TRUE(parseGlobalOptions({"--version"}).version);
    EXPECT_EQ(parseGlobalOptions({}).command, "");
}

TEST(CliOptions, WrongGlobalOptionsAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {{"--bogus", "flights"},
                                                         {"--speed", "14400", "download"},
                                                         {"--config"},
                                                         {"--quiet=1", "flights"},
                                                         {"-x"}};
    for (const auto& args : cases) EXPECT_THROW(parseGlobalOptions(args), UsageError) << args[0];
    for (int i = 0; i < 6; ++i) EXPECT_EQ(speedIndexOf(std::to_string(kSpeeds[i])), i);
    EXPECT_EQ(speedIndexOf("57600 "), std::nullopt);
}

TEST(CliOptions, CommandArguments) {
    const std::vector<OptionSpec> options = {
        {"--out", "ORDNER", ""}, {"--pilot", "TEXT", ""}, {"--all", "", ""}};
    const CommandArgs a = parseCommandArgs(
        "save", {"1", "--out", "/d", "--all", "--pilot=A B", "--", "--3"}, options);
    EXPECT_EQ(a.value("--out"), "/d");
    EXPECT_EQ(a.value("--pilot"), "A B");
    EXPECT_TRUE(a.has("--all"));
    EXPECT_EQ(a.positional, (std::vector<std::string>{"1", "--3"}));
    EXPECT_TRUE(parseCommandArgs("x", {"--help"}, {}).help);
    EXPECT_THROW(parseCommandArgs("save", {"--bogus"}, options), UsageError);
    EXPECT_THROW(parseCommandArgs("save", {"--out"}, options), UsageError);
    EXPECT_THROW(parseCommandArgs("save", {"--all=1"}, options), UsageError);
}

TEST(CliProgress, Texts) {
    EXPECT_EQ(percentDone({50, 200, 1}), 25);
    EXPECT_EQ(percentDone({300, 200, 1}), 100);
    EXPECT_EQ(percentDone({5, 0, 1}), -1);
    EXPECT_EQ(rateText(950), "950 B/s");
    EXPECT_EQ(rateText(11520), "11,5 kB/s");
    EXPECT_EQ(rateText(2.5e6), "2,5 MB/s");
    EXPECT_EQ(durationText(7.4), "0:07");
    EXPECT_EQ(durationText(754), "12:34");
    EXPECT_EQ(durationText(3723), "1:02:03");
    EXPECT_EQ(progressBar({2500, 10000, 2}, 10),
              "[##        ]  25 %  2500 / 10000 Bytes  1,2 kB/s  noch 0:06");
    EXPECT_EQ(progressBar({10000, 10000, 8}, 10),
              "[##########] 100 %  10000 / 10000 Bytes  1,2 kB/s");
    EXPECT_EQ(progressBar({0, 10000, 0}, 4), "[    ]   0 %  0 / 10000 Bytes");
    EXPECT_EQ(progressBar({1234, 0, 1}, 10), "1234 Bytes  1,2 kB/s");
    EXPECT_EQ(progressLine({2500, 10000, 2}), "25 % (2500 von 10000 Bytes)");
    EXPECT_EQ(progressBar({20, 67, 2, "Sätze"}, 4), "[#   ]  29 %  20 / 67 Sätze  noch 0:05");
    EXPECT_EQ(progressLine({67, 67, 7, "Sätze"}), "100 % (67 von 67 Sätze)");
}

TEST(CliProgress, LinesComeOncePerTenPercent) {
    std::string said;
    ProgressReport report(ProgressReport::Mode::Lines, [&](std::string_view t) { said += t; });
    for (std::uint64_t bytes : {0, 5, 9, 10, 11, 35, 35, 99, 100, 120})
        report.update({bytes, 100, 1});
    report.finish(true);
    EXPECT_EQ(said,
              "10 % (10 von 100 Bytes)\n35 % (35 von 100 Bytes)\n99 % (99 von 100 Bytes)\n"
              "100 % (100 von 100 Bytes)\n");
}

TEST(CliProgress, OnlyACompleteTransferEndsAtOneHundredPercent) {
    // The answer ends short of the estimate: complete within the estimate's rounding, or cut.
    struct Case {
        ProgressReport::Mode mode;
        bool complete;
        const char* said;
    };
    const Case cases[] = {
        {ProgressReport::Mode::Lines, true,
         "30 % (30 von 100 Bytes)\n60 % (60 von 100 Bytes)\n100 % (60 von 60 Bytes)\n"},
        {ProgressReport::Mode::Lines, false, "30 % (30 von 100 Bytes)\n60 % (60 von 100 Bytes)\n"},
        {ProgressReport::Mode::Bar, false,
         "\r[#########                     ]  30 %  30 / 100 Bytes  30 B/s  noch 0:02"
         "\r[##################            ]  60 %  60 / 100 Bytes  30 B/s  noch 0:01\n"},
    };
    for (const Case& c : cases) {
        std::string said;
        ProgressReport report(c.mode, [&](std::string_view t) { said += t; });
        report.update({30, 100, 1});
        report.update({60, 100, 2});
        report.finish(c.complete);
        EXPECT_EQ(said, c.said);
    }
    // A cut transfer whose last figure fell between two steps says where it ended.
    std::string said;
    ProgressReport report(ProgressReport::Mode::Lines, [&](std::string_view t) { said += t; });
    report.update({30, 100, 1});
    report.update({48, 100, 2});
    report.finish(false);
    EXPECT_EQ(said, "30 % (30 von 100 Bytes)\n48 % (48 von 100 Bytes)\n");
}

TEST(CliProgress, BarRedrawsAtMostTenTimesASecondAndEndsItsLine) {
    int draws = 0;
    std::string last;
    ProgressReport report(ProgressReport::Mode::Bar, [&](std::string_view t) {
        ++draws;
        last = t;
    });
    // A figure every 1/16 s: drawn every second one, the last (100 %) among them.
    for (int i = 0; i <= 15; ++i)
        report.update({static_cast<std::uint64_t>(i * 10), 160, i * 0.0625});
    EXPECT_EQ(draws, 8);
    report.update({160, 160, 16 * 0.0625 - 0.01});  // 100 % is always drawn
    EXPECT_EQ(draws, 9);
    report.finish(true);
    EXPECT_EQ(last, "\n");
    std::string none;
    ProgressReport quiet(ProgressReport::Mode::None, [&](std::string_view t) { none += t; });
    quiet.update({50, 100, 1});
    quiet.finish(true);
    EXPECT_EQ(none, "");
}

// Each signal case runs in a child process of its own; the child's exit code says which of
// its checks failed, a death by the signal that all held.
class CliSignals : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qr-signals-XXXXXX";
        folder_ = std::string(::mkdtemp(pattern)) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Runs child in a new process; returns its wait status.
    int inChild(const std::function<void()>& child) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            child();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    bool folderEmpty() const { return std::filesystem::is_empty(folder_); }

    std::string folder_;
};

TEST_F(CliSignals, OutsideADownloadOneEndsTheProgramAndTakesTheFileBeingWritten) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const int status = inChild([&] {
            installSignalHandlers();
            TemporaryFile file(folder_ + ".46CHaMu1.igc.");
            file.handle().write("half a flight");
            ::raise(signal);
            ::_exit(1);  // not reached
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(folderEmpty());
    }
}

TEST_F(CliSignals, DuringADownloadTheFirstIsNotedAndASecondEndsTheProgram) {
    const int status = inChild([&] {
        installSignalHandlers();
        const InterruptibleScope download;
        TemporaryFile file(folder_ + ".2026-12-10_143012_000001.cut.qvd.");
        file.handle().write("what came");
        ::raise(SIGTERM);
        if (notedSignal() != SIGTERM) ::_exit(10);
        char byte = 0;
        if (::read(signalNoticeFd(), &byte, 1) != 1) ::_exit(11);
        if (!std::filesystem::exists(file.path())) ::_exit(12);
        ::raise(SIGINT);  // asked twice: now
        ::_exit(13);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "check " << WEXITSTATUS(status) << " failed";
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(folderEmpty());
    EXPECT_EQ(exitStatusFor(SIGINT), 130);
    EXPECT_EQ(exitStatusFor(SIGTERM), 143);
    EXPECT_EQ(exitStatusFor(SIGHUP), 129);
}

// What a terminal shows on the line after the texts: "\r" goes back to its start, and what
// follows overwrites as far as it reaches.
std::string terminalLine(const std::string& written) {
    std::string line;
    std::size_t column = 0;
    for (const char c : written) {
        if (c == '\r') {
            column = 0;
        } else if (column < line.size()) {
            line[column++] = c;
        } else {
            line += c;
            ++column;
        }
    }
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(CliProgress, AShorterBarLeavesNothingOfTheLongerOne) {
    std::string written;
    ProgressReport report(ProgressReport::Mode::Bar, [&](std::string_view t) { written += t; });
    // With the time left, then at 100 % without it, then a far shorter text without a total.
    report.update({5000, 10000, 2});
    EXPECT_EQ(terminalLine(written), progressBar({5000, 10000, 2}));
    report.update({10000, 10000, 4});
    EXPECT_EQ(terminalLine(written), progressBar({10000, 10000, 4}));
    report.update({7, 0, 5});
    EXPECT_EQ(terminalLine(written), progressBar({7, 0, 5}));
}

TEST(CliScoreTable, WordsForPeopleIdentifiersAndPlainNumbersForPrograms) {
    xc::ScoreResult r;
    r.rules = "XContest";
    r.type = "Closed FAI Triangle";
    r.germanType = "FAI-Dreieck (geschlossen)";
    r.typeId = "closed_fai_triangle";
    r.distanceKm = 1118.73;
    r.points = 1789.97;
    r.optimal = true;
    r.milliseconds = 41.6;
    EXPECT_EQ(formatTable({scoreTableHeader(false), scoreTableRow("a.igc", r, false)}, false),
              "Datei\tWertung\tArt\tStrecke (km)\tPunkte\tbewiesen\tRechenzeit (ms)\n"
              "a.igc\tXContest\tclosed_fai_triangle\t1118.73\t1789.97\tyes\t42\n");
    EXPECT_EQ(scoreTableRow("a.igc", r, true),
              (std::vector<std::string>{"a.igc", "XContest", "FAI-Dreieck (geschlossen)",
                                        "1.118,73 km", "1.789,97", "ja", "42 ms"}));
    // Nothing scored: no type.
    const xc::ScoreResult none = xc::score({}, xc::ffvlRules());
    EXPECT_EQ(formatTable({scoreTableRow("b.igc", none, false)}, false),
              "b.igc\tFFVL\t\t0.00\t0.00\tyes\t0\n");
    EXPECT_EQ(scoreTableHeader(true).size(), scoreTableRow("b.igc", none, true).size());
}

TEST(CliScoreTable, EveryFlightTypeHasOneIdentifierInTheHelp) {
    const std::string list = flightTypeIdList();
    for (const xc::Rules* rules : {&xc::xcontestRules(), &xc::ffvlRules()})
        for (const xc::FlightType& type : rules->types) {
            const std::string line = "  " + type.id + " ";
            ASSERT_NE(list.find(line), std::string::npos) << type.id;
            EXPECT_EQ(list.find(line), list.rfind(line)) << type.id;  // once
            EXPECT_NE(list.find(type.germanName, list.find(line)), std::string::npos);
        }
}

TEST(CliTable, TabsForProgramsColumnsForPeople) {
    const TableRows rows = {{"Nr", "Gerät", "COM"}, {"1", "", "COM1 COM2"}, {"12", "a\tb", ""}};
    EXPECT_EQ(formatTable(rows, false), "Nr\tGerät\tCOM\n1\t\tCOM1 COM2\n12\ta b\t\n");
    EXPECT_EQ(formatTable(rows, true),
              "Nr  Gerät  COM\n"
              "1   -      COM1 COM2\n"
              "12  a b    -\n");
}

TEST(CliFlightTable, StandardColumns) {
    TrackList tracks;
    tracks.entries = {{1, 2, EncodeDate(2024, 6, 12) + EncodeTime(11, 2, 5, 0),
                       EncodeDate(2024, 6, 12) + EncodeTime(11, 52, 4, 0)},
                      {2, 0, 0, 0}};
    EXPECT_EQ(formatTable(flightTable(tracks, standardFlightColumns()), false),
              "Nr\tDatum\tErster Fix (UTC)\tLetzter Fix (UTC)\tFixes\n"
              "1\t2024-06-12\t11:02:05\t11:52:04\t2\n"
              "2\t\t\t\t0\n");
}

TEST(CliSavedFlights, SummaryReadsAnyLineEnd) {
    const BRecordSummary expected{3, "B1", "B3"};
    for (const char* bytes : {"A\r\nB1\r\nB2\r\nL\r\nB3\r\nG\r\n", "A\nB1\nB2\nB3", "B1\rB2\rB3\r",
                              "B1\r\n\r\nB2\n\nB3\r\n"})
        EXPECT_EQ(bRecordSummary(bytes), expected) << bytes;
    EXPECT_EQ(bRecordSummary("A\r\nHFDTE\r\n"), BRecordSummary{});
}

TEST(CliSavedFlights, IndexFindsTheFileHoldingTheFlight) {
    char pattern[] = "/tmp/qr-saved-XXXXXX";
    const std::string folder = std::string(::mkdtemp(pattern)) + "/";
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder + name, std::ios::binary) << bytes;
    };
    write("a.igc", "A\r\nB1\r\nB2\r\nB3\r\n");
    write("b.IGC", "A\r\nB7\r\nB9\r\n");
    write(".hidden.igc", "B5\r\nB6\r\n");
    write("c.txt", "B5\r\nB6\r\n");
    write("d.igc", "A\r\nB1\r\nB9\r\nB3\r\n");  // same ends, same count: the same flight
    std::filesystem::create_directory(folder + "e.igc");
    SavedFlightIndex index(folder);
    EXPECT_EQ(index.find({3, "B1", "B3"}), folder + "a.igc");
    EXPECT_EQ(index.find({2, "B7", "B9"}), folder + "b.IGC");
    EXPECT_EQ(index.find({2, "B5", "B6"}), std::nullopt);
    EXPECT_EQ(index.find({4, "B1", "B3"}), std::nullopt);
    EXPECT_EQ(index.find({}), std::nullopt);
    index.add(folder + "new.igc", {2, "B5", "B6"});
    EXPECT_EQ(index.find({2, "B5", "B6"}), folder + "new.igc");
    EXPECT_EQ(SavedFlightIndex(folder + "missing/").find({3, "B1", "B3"}), std::nullopt);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qr::cli
