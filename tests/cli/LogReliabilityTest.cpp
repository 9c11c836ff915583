// The flight book under stress, through the command line: an import killed in the middle,
// two imports into one book at once, a damaged book, a full disk. The sqlite3 shell checks
// the files from outside.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "CliRunner.h"
#include "logbook/IgcMaker.h"

namespace qr::test {
namespace {

using logbook::test::FlightSpec;
using logbook::test::makeIgc;
using logbook::test::readFile;
using logbook::test::writeFile;

// The sqlite3 shell's answer to one statement, without the final line end.
std::string sqlite3(const std::string& book, const std::string& sql) {
    const std::string command = "sqlite3 -batch '" + book + "' \"" + sql + "\" 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

bool haveSqlite3() {
    return std::system("sqlite3 -version >/dev/null 2>&1") == 0;
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The flight numbers of the lines an import reported as new (tab-separated output).
std::set<std::string> newFlights(const std::string& out) {
    std::set<std::string> ids;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::size_t a = line.find("\tneu\t");
        if (a == std::string::npos) continue;
        ids.insert(line.substr(a + 5, line.find('\t', a + 5) - a - 5));
    }
    return ids;
}

FlightSpec flight(int n, int seconds) {
    FlightSpec spec;
    spec.longitude = 6 + 0.05 * (n % 100);
    spec.latitude = 45 + 0.05 * (n / 100);
    spec.flying = seconds;
    spec.site = "Platz " + std::to_string(n % 7);
    return spec;
}

class LogReliability : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveSqlite3())
            GTEST_SKIP() << "the sqlite3 shell is missing (apt-get install sqlite3)";
    }
    void makeFlights(const std::string& folder, int from, int to, int seconds) {
        for (int n = from; n < to; ++n)
            writeFile(folder + "/" + std::to_string(1000 + n) + ".igc",
                      makeIgc(flight(n, seconds)));
    }
    std::string book() const { return cli_.root() + "/book.sqlite"; }
    std::vector<std::string> log(const std::vector<std::string>& args) const {
        std::vector<std::string> command{QR_CLI, "--logbook", book(), "log"};
        command.insert(command.end(), args.begin(), args.end());
        return command;
    }

    CliRunner cli_;
};

TEST_F(LogReliability, AnImportKilledInTheMiddleLosesNothingCommittedAndCompletesLater) {
    const std::string folder = cli_.root() + "/season";
    constexpr int kFlights = 150;
    makeFlights(folder, 0, kFlights, 7200);  // two hours each: a few hundred kilobytes
    const std::string out = cli_.root() + "/import.out", err = cli_.root() + "/import.err";
    const pid_t pid = cli_.startCommand(log({"import", "--no-scores", folder}), out, err);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (newFlights(readFile(out)).size() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(pid, SIGKILL);
    const CliResult killed = CliRunner::finish(pid, out, err);
    ASSERT_EQ(killed.status, 128 + SIGKILL) << "the import ended before it was killed";
    const std::set<std::string> reported = newFlights(killed.out);
    ASSERT_GE(reported.size(), 10u);
    ASSERT_LT(reported.size(), static_cast<std::size_t>(kFlights));

    EXPECT_EQ(sqlite3(book(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite3(book(), "PRAGMA foreign_key_check"), "");
    std::set<std::string> inBook;
    std::istringstream ids(sqlite3(book(), "SELECT id FROM flight"));
    for (std::string id; std::getline(ids, id);) inBook.insert(id);
    for (const std::string& id : reported) EXPECT_TRUE(inBook.count(id)) << "flight " << id;

    const CliResult again = cli_.run({"--logbook", book(), "log", "import", "--no-scores", folder});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(count(again.out, "\tneu\t") + count(again.out, "\tvorhanden\t"), kFlights);
    EXPECT_EQ(count(again.out, "\tvorhanden\t"), static_cast<int>(inBook.size()));
    EXPECT_EQ(sqlite3(book(), "SELECT count(*) FROM flight"), std::to_string(kFlights));
    EXPECT_EQ(sqlite3(book(), "SELECT count(DISTINCT first_b || last_b || b_count) FROM flight"),
              std::to_string(kFlights));
    EXPECT_EQ(sqlite3(book(), "PRAGMA integrity_check"), "ok");
}

TEST_F(LogReliability, TwoImportsIntoOneBookAtOnceNeitherLockedNorDuplicated) {
    // A and B share 40 flights, and the list answers meanwhile.
    makeFlights(cli_.root() + "/a", 0, 80, 1800);
    makeFlights(cli_.root() + "/b", 40, 120, 1800);
    const std::string r = cli_.root();
    const pid_t a =
        cli_.startCommand(log({"import", "--no-scores", r + "/a"}), r + "/a.out", r + "/a.err");
    const pid_t b =
        cli_.startCommand(log({"import", "--no-scores", r + "/b"}), r + "/b.out", r + "/b.err");
    int lists = 0;
    for (int i = 0; i < 5; ++i) {
        const CliResult list = cli_.run({"--logbook", book(), "log", "list"});
        if (list.status == 0) ++lists;  // the book may not exist yet at the very start
        EXPECT_TRUE(list.status == 0 || list.err.find("gibt es nicht") != std::string::npos)
            << list.err;
        EXPECT_EQ(list.err.find("locked"), std::string::npos) << list.err;
    }
    const CliResult ra = CliRunner::finish(a, r + "/a.out", r + "/a.err");
    const CliResult rb = CliRunner::finish(b, r + "/b.out", r + "/b.err");
    for (const CliResult* result : {&ra, &rb}) {
        EXPECT_EQ(result->status, 0) << result->err;
        EXPECT_EQ(result->err.find("locked"), std::string::npos) << result->err;
        EXPECT_EQ(result->err.find("belegt"), std::string::npos) << result->err;
        EXPECT_EQ(count(result->out, "\tneu\t") + count(result->out, "\tvorhanden\t"), 80);
    }
    EXPECT_EQ(count(ra.out, "\tneu\t") + count(rb.out, "\tneu\t"), 120);
    EXPECT_EQ(sqlite3(book(), "SELECT count(*) FROM flight"), "120");
    EXPECT_EQ(sqlite3(book(), "SELECT count(DISTINCT first_b || last_b || b_count) FROM flight"),
              "120");
    // A shared flight was seen in both folders.
    // Sorted before they are joined: the two imports record their sources in either order.
    EXPECT_EQ(sqlite3(book(),
                      "SELECT group_concat(tail, ' ') FROM (SELECT substr(s.path,"
                      " length(s.path) - 9) AS tail FROM flight f JOIN flight_source s"
                      " ON s.flight_id = f.id WHERE abs(f.takeoff_lon - 8.5) < 0.01"
                      " ORDER BY s.path)"),
              "a/1050.igc b/1050.igc");
    EXPECT_EQ(sqlite3(book(), "PRAGMA integrity_check"), "ok");
    EXPECT_GE(lists, 1);
}

TEST_F(LogReliability, ADamagedBookIsNamedKeptAndRebuiltIntoANewOne) {
    const std::string folder = cli_.root() + "/season";
    makeFlights(folder, 0, 3, 600);
    writeFile(cli_.archive() + "2024-06-16_101500.qvd", readFile(QR_SAMPLE_MEMORY));
    ASSERT_EQ(cli_.run({"--logbook", book(), "log", "import", "--no-scores", folder}).status, 0);
    const std::string good = readFile(book());
    const struct {
        const char* what;
        std::string bytes;
    } damages[] = {
        {"garbage", std::string(good.size(), '\x5a')},
        {"cut short", good.substr(0, good.size() / 3)},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        writeFile(book(), d.bytes);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"list"}, std::vector<std::string>{"import", folder},
              std::vector<std::string>{"stats"}}) {
            std::vector<std::string> command{"--logbook", book(), "log"};
            command.insert(command.end(), args.begin(), args.end());
            const CliResult r = cli_.run(command);
            EXPECT_EQ(r.status, 3) << args[0];
            EXPECT_NE(r.err.find(book()), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("beschädigt"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("rebuild --into"), std::string::npos) << r.err;
            EXPECT_TRUE(readFile(book()) == d.bytes) << "the damaged book changed";
        }
    }
    const std::string fresh = cli_.root() + "/neu.sqlite";
    const CliResult rebuilt =
        cli_.run({"--logbook", book(), "log", "rebuild", "--no-scores", "--into", fresh, folder});
    EXPECT_EQ(rebuilt.status, 0) << rebuilt.err;
    EXPECT_EQ(sqlite3(fresh, "SELECT count(*) FROM flight"), "6");  // 3 downloaded, 3 files
    EXPECT_EQ(sqlite3(fresh, "PRAGMA integrity_check"), "ok");
}

// A real full disk: a small tmpfs in a mount namespace of its own, where the import writes
// the book. Inside the namespace the book is copied out before the tmpfs goes.
TEST_F(LogReliability, AFullDiskStopsTheImportWithAClearErrorAndAConsistentBook) {
    const std::string unshare = "/usr/bin/unshare";
    const std::string flags = ::geteuid() == 0 ? "-m" : "-rm";
    if (std::system((unshare + " " + flags +
                     " sh -c 'mount -t tmpfs -o size=1m tmpfs /tmp"
                     " 2>/dev/null' >/dev/null 2>&1")
                        .c_str()) != 0)
        GTEST_SKIP() << "no mount namespace here; the size-limit test covers a full book";
    const std::string folder = cli_.root() + "/season";
    constexpr int kFlights = 40;
    makeFlights(folder, 0, kFlights, 7200);
    const std::string small = cli_.root() + "/small", kept = cli_.root() + "/kept";
    std::filesystem::create_directories(small);
    std::filesystem::create_directories(kept);
    const std::string script = "mount -t tmpfs -o size=3m tmpfs '" + small + "' || exit 99; '" +
                               QR_CLI + "' --logbook '" + small +
                               "/book.sqlite' log import --no-scores '" + folder + "' >'" + kept +
                               "/out' 2>'" + kept + "/err'; echo $? >'" + kept + "/status'; cp '" +
                               small + "'/book.sqlite* '" + kept + "/'";
    const CliResult run = cli_.run({"--help"});  // the runner's folders exist
    ASSERT_EQ(run.status, 0);
    const pid_t pid =
        cli_.startCommand({unshare, flags, "sh", "-c", script}, kept + "/sh.out", kept + "/sh.err");
    const CliResult shell = CliRunner::finish(pid, kept + "/sh.out", kept + "/sh.err");
    ASSERT_EQ(shell.status, 0) << shell.err;
    EXPECT_EQ(readFile(kept + "/status"), "3\n");
    const std::string err = readFile(kept + "/err");
    EXPECT_NE(err.find("Zu wenig Speicherplatz"), std::string::npos) << err;
    EXPECT_NE(err.find(small + "/book.sqlite"), std::string::npos) << err;
    const std::set<std::string> reported = newFlights(readFile(kept + "/out"));
    EXPECT_GE(reported.size(), 1u);
    EXPECT_LT(reported.size(), static_cast<std::size_t>(kFlights));

    const std::string copy = kept + "/book.sqlite";
    EXPECT_EQ(sqlite3(copy, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite3(copy, "SELECT count(*) FROM flight"), std::to_string(reported.size()));
    EXPECT_EQ(sqlite3(copy,
                      "SELECT count(*) FROM flight f JOIN igc i ON i.id = f.igc_id"
                      " WHERE length(i.bytes) > 0"),
              std::to_string(reported.size()));
    // With room again the import completes, without a duplicate.
    const CliResult more = cli_.run({"--logbook", copy, "log", "import", "--no-scores", folder});
    EXPECT_EQ(more.status, 0) << more.err;
    EXPECT_EQ(sqlite3(copy, "SELECT count(*) FROM flight"), std::to_string(kFlights));
}

}  // namespace
}  // namespace qr::test
