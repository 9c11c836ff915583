// quendarix-cli against the logger simulator on a pseudo-terminal: each logger command, with
// the simulator's faults, for its exit status, its messages and what the archive keeps.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

#include "CliRunner.h"
#include "common/FdIo.h"
#include "common/PseudoTerminal.h"
#include "common/UniqueFd.h"
#include "qvdsim/LoggerSimulator.h"
#include "settings/SettingsStore.h"
#include "support/SmallMemory.h"

namespace qr {
namespace {

using namespace std::chrono_literals;
using test::CliResult;
using test::CliRunner;

const std::string kMemory = test::smallMemory();

// Short flights hanging at 500 m: no gain, no distance, no points (as a program reads the
// list: plain numbers, durations in seconds).
const char* const kMemoryFlights =
    "Nr\tDatum\tErster Fix (UTC)\tLetzter Fix (UTC)\tFixes\tDauer (s)\tmax. Höhe (m)\t"
    "Höhengewinn (m)\tmax. Entfernung (km)\tXContest-Punkte\tXContest bewiesen\n"
    "1\t2026-08-01\t10:00:00\t10:00:39\t40\t39\t500\t0\t0.00\t0.00\tyes\n"
    "2\t2026-08-02\t10:00:00\t10:00:09\t10\t9\t500\t0\t0.00\t0.00\tyes\n"
    "3\t2026-08-03\t10:00:00\t10:00:11\t12\t11\t500\t0\t0.00\t0.00\tyes\n";

// The lines of an answer ended by CR LF, each with LF.
std::string asOutput(const std::string& answer) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t end; (end = answer.find("\r\n", start)) != std::string::npos; start = end + 2)
        out += answer.substr(start, end - start) + "\n";
    return out;
}

// The simulator's noise has the top bit set in every byte (also once turned into UTF-8);
// the logger's texts never have.
std::string withoutNoise(const std::string& bytes) {
    std::string out;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) < 0x80) out += c;
    return out;
}

class CliE2e : public ::testing::Test {
protected:
    void SetUp() override {
        freshSimulator();
        {
            SettingsStore store(QString::fromStdString(cli.config()));
            for (const auto& [group, name, value] :
                 std::vector<std::tuple<const char*, const char*, std::string>>{
                     {"Zelmor", "COM Speed", "5"},
                     {"Zelmor", "setPLT", "Zora Quendel"},
                     {"Zelmor", "setGTY", "Skyfox Alto 3"},
                     {"Zelmor", "setGID", "D-4711"},
                     {"Zelmor", "setINT", "2"},
                     {"Zelmor", "setPWD", "40"},
                     {"IGC", "SITE", "Hochalm"},
                     {"IGC", "COMPID", "ZoQu"},
                     {"IGC", "PFAD", cli.out()}})
                store.writeString(group, name, QString::fromStdString(value));
        }
        simulator->registerAs(cli.config(), 1);
    }

    // "download" with a fault in the answer to the download sentence only: the status the
    // command reads first comes unharmed.
    CliResult downloadWith(sim::Fault fault) {
        CliResult result;
        std::thread run([&] { result = cli.run({"--config", cli.config(), "download"}); });
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // An answer gets the fault in force when the simulator counts its sentence, which is a
        // moment after the sentence's bytes show in received(): the fault is set once the
        // status sentence is counted, and the download sentence follows after the quiet time.
        while (simulator->sentencesReceived("STA") == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        simulator->setFault(fault);
        run.join();
        return result;
    }

    // A logger of its own for each case, registered as COM 1; paced: at the line's rate.
    void freshSimulator(bool paced = false) {
        sim::SimulatorConfig config;
        config.memory = kMemory;
        config.pacing = paced;
        config.stallTime = 2500ms;
        simulator.reset();
        simulator = std::make_unique<sim::LoggerSimulator>(config);
        simulator->start();
        if (std::filesystem::exists(cli.config())) simulator->registerAs(cli.config(), 1);
    }

    // The archive's files, by name.
    std::vector<std::string> kept() const { return cli.archiveFiles(); }
    std::string keptBytes(std::size_t i = 0) const {
        return CliRunner::read(cli.archive() + kept().at(i));
    }
    // ".qvd", ".cut.qvd" or ".failed.qvd".
    static std::string keptKind(const std::string& name) {
        for (const char* extension : {".cut.qvd", ".failed.qvd"})
            if (name.ends_with(extension)) return extension;
        return ".qvd";
    }

    CliRunner cli;
    std::unique_ptr<sim::LoggerSimulator> simulator;
};

TEST_F(CliE2e, StatusPrintsTheStatusLines) {
    const CliResult r = cli.run({"status"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, asOutput(simulator->statusAnswer()));
    EXPECT_EQ(simulator->received(), "\n\r$PQVD,STA\r\n");
}

TEST_F(CliE2e, DownloadReadsTheStatusFirstKeepsTheAnswerAndListsTheFlights) {
    const CliResult r = cli.run({"download"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kMemoryFlights);
    EXPECT_EQ(simulator->received(), "\n\r$PQVD,STA\r\n$PQVD,IGC,5\r\n");
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_TRUE(kept()[0].ends_with(".qvd") && !kept()[0].ends_with(".cut.qvd")) << kept()[0];
    EXPECT_EQ(keptBytes(), kMemory);
    // Not a terminal: progress as lines, the last at 100 %.
    EXPECT_NE(r.err.find("100 % ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Download gespeichert: " + cli.archive()), std::string::npos) << r.err;

    // flights and save go on from the kept download.
    EXPECT_EQ(cli.run({"flights"}).out, kMemoryFlights);
    const CliResult save = cli.run({"save", "--all"});
    EXPECT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(cli.igcFiles().size(), 3u);
}

TEST_F(CliE2e, QuietDownloadAtAChosenSpeedWithARawCopy) {
    const std::string raw = cli.root() + "/raw.bin";
    const CliResult r = cli.run({"-q", "--speed", "19200", "download", "--raw", raw});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find(" % ("), std::string::npos) << r.err;
    EXPECT_NE(simulator->received().find("$PQVD,IGC,2\r\n"), std::string::npos);
    EXPECT_EQ(CliRunner::read(raw), kMemory);
    // The copy never replaces a file.
    const CliResult again = cli.run({"-q", "download", "--raw", raw});
    EXPECT_EQ(again.status, 3) << again.err;
    EXPECT_EQ(kept().size(), 2u);
}

TEST_F(CliE2e, DownloadFaults) {
    using Kept = std::function<bool(const std::string&)>;
    const std::string half = kMemory.substr(0, kMemory.size() / 2);
    const auto exactly = [](std::string expected) {
        return Kept([expected](const std::string& bytes) { return bytes == expected; });
    };
    // The status announces the memory in units of 623 bytes.
    const std::string announced = std::to_string((kMemory.size() + 622) / 623 * 623);
    const std::string shortText = "Download unvollständig: nur " + std::to_string(half.size()) +
                                  " von " + announced + " angekündigten Bytes empfangen";
    struct Case {
        sim::Fault fault;
        int status;
        std::string message;
        const char* extension;  // how the archive keeps it
        Kept kept;              // what the archive holds; empty: nothing kept
        int flights;            // listed on standard output
    };
    const Case cases[] = {
        {sim::Fault::NoAnswer, 1, "Quendarix antwortet nicht!!!", "", {}, 0},
        // The simulator closes once the program has read the first half; the kernel may
        // have had less of it on its way.
        {sim::Fault::HangUp, 1, "Übertragung unterbrochen, unvollständige Tracks verworfen!!!",
         ".cut.qvd",
         [&](const std::string& bytes) {
             return !bytes.empty() && bytes.size() <= half.size() && half.starts_with(bytes);
         },
         0},
        // Half of what the status announced: cut, not a download of one flight.
        {sim::Fault::CutShort, 1, shortText, ".cut.qvd", exactly(half), 0},
        // The noise before the first A record hides the first flight.
        {sim::Fault::Garbage, 0, "", ".qvd",
         [&](const std::string& bytes) {
             return bytes != kMemory && withoutNoise(bytes) == kMemory;
         },
         2},
        // Noise without a track: kept as failed, never taken for the newest download.
        {sim::Fault::WrongSpeed, 1, "keine Tracks", ".failed.qvd",
         [](const std::string& bytes) { return !bytes.empty() && withoutNoise(bytes).empty(); }, 0},
        {sim::Fault::NoFinalCrLf, 0, "", ".qvd", exactly(kMemory.substr(0, kMemory.size() - 2)), 3},
        // The pause is longer than the quiet time: the answer ends there, short of what the
        // status announced (the rest comes to a closed port).
        {sim::Fault::Stall, 1, shortText, ".cut.qvd", exactly(half), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        std::filesystem::remove_all(cli.archive());
        freshSimulator();
        const CliResult r = downloadWith(c.fault);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        const int listed = static_cast<int>(std::count(r.out.begin(), r.out.end(), '\n'));
        EXPECT_EQ(std::max(listed - 1, 0), c.flights) << r.out;
        // The progress never claims bytes that did not come.
        EXPECT_EQ(r.err.find("100 %") != std::string::npos, c.status == 0) << r.err;
        if (!c.kept) {
            EXPECT_TRUE(kept().empty());
            continue;
        }
        ASSERT_EQ(kept().size(), 1u);
        EXPECT_EQ(keptKind(kept()[0]), c.extension) << kept()[0];
        EXPECT_TRUE(c.kept(keptBytes())) << keptBytes().size() << " bytes";
    }
}

// Nothing cut off or short is ever taken for a download: no .igc file is begun from one,
// and the logger's memory stays, since the download failed (download && delete --yes).
TEST_F(CliE2e, NothingIsSavedFromACutDownloadUnlessAskedFor) {
    for (const sim::Fault fault : {sim::Fault::HangUp, sim::Fault::CutShort, sim::Fault::Stall}) {
        SCOPED_TRACE(static_cast<int>(fault));
        std::filesystem::remove_all(cli.archive());
        freshSimulator();
        EXPECT_EQ(downloadWith(fault).status, 1);
        EXPECT_EQ(simulator->memory(), kMemory);
        const CliResult save = cli.run({"save", "--all"});
        EXPECT_EQ(save.status, 3) << save.err;
        EXPECT_NE(save.err.find("Kein gespeicherter Download in " + cli.archive()),
                  std::string::npos)
            << save.err;
        EXPECT_TRUE(cli.igcFiles().empty());
    }
    // Asked for by name, with a warning: the part of the first flight that came.
    const std::string cut = cli.archive() + kept().at(0);
    const CliResult save = cli.run({"save", "--all", "--from", cut});
    EXPECT_EQ(save.status, 0) << save.err;
    EXPECT_NE(save.err.find("Warnung: " + cut + " ist ein abgebrochener oder unvollständiger " +
                            "Download: seine Flüge können unvollständig sein"),
              std::string::npos)
        << save.err;
    EXPECT_EQ(cli.igcFiles().size(), 1u);
}

// A download the archive cannot take is a failure that names the folder and why; the raw
// copy asked for still rescues the bytes.
TEST_F(CliE2e, ADownloadThatCannotBeKeptFails) {
    const std::string data = cli.root() + "/data/QuendarixReader";
    struct Case {
        const char* name;
        std::function<void()> block;
        std::string reason;
    };
    const Case cases[] = {
        {"a file where the folder belongs",
         [&] {
             std::filesystem::create_directories(cli.root() + "/data");
             std::ofstream(data) << "x";
         },
         "Ungültiger Dateiname (" + data + " ist eine Datei, kein Ordner)"},
        {"a loop of symbolic links",
         [&] {
             std::filesystem::create_directories(data);
             std::filesystem::create_symlink(data + "/b", data + "/downloads");
             std::filesystem::create_symlink(data + "/downloads", data + "/b");
         },
         "Ungültiger Dateiname (" + data + "/downloads: Schleife symbolischer Links)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(cli.root() + "/data");
        c.block();
        freshSimulator();
        const std::string raw = cli.root() + "/rescued.qvd";
        std::filesystem::remove(raw);
        const CliResult r = cli.run({"download", "--raw", raw});
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("Download nicht gespeichert in " + cli.archive() + ": " + c.reason),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(CliRunner::read(raw), kMemory);
        EXPECT_EQ(cli.run({"save", "--all"}).status, 3);
        EXPECT_TRUE(cli.igcFiles().empty());
    }
    // A full disk: the archive still holds an older download, which save names as it reads
    // it, so that nobody takes it for the new one.
    std::filesystem::remove_all(cli.root() + "/data");
    freshSimulator();
    ASSERT_EQ(cli.run({"download"}).status, 0);
    const std::string older = cli.archive() + kept().at(0);
    freshSimulator();
    const CliResult full = cli.wait(cli.start({"download"}, 1000));
    EXPECT_EQ(full.status, 3) << full.err;
    EXPECT_NE(full.err.find("Download nicht gespeichert in " + cli.archive() +
                            ": Zu wenig Speicherplatz"),
              std::string::npos)
        << full.err;
    EXPECT_EQ(kept().size(), 1u);
    const CliResult save = cli.run({"save", "--all"});
    EXPECT_EQ(save.status, 0) << save.err;
    EXPECT_TRUE(save.err.starts_with("Download: " + older + "\n")) << save.err;
}

// The newest download is the newest good one by the archive's running number: a failed one
// (noise of a wrong speed) and a name whose clock ran ahead never hide it.
TEST_F(CliE2e, AFailedDownloadNeverHidesTheGoodOne) {
    std::filesystem::create_directories(cli.archive());
    const std::string ahead = cli.archive() + "2099-01-01_000000.qvd";  // an old name
    std::ofstream(ahead, std::ios::binary) << test::smallFlight(9, "010199", 5);
    ASSERT_EQ(cli.run({"download"}).status, 0);
    freshSimulator();
    EXPECT_EQ(downloadWith(sim::Fault::WrongSpeed).status, 1);
    std::string good;
    for (const std::string& name : kept())
        if (keptKind(name) == ".qvd" && cli.archive() + name != ahead) good = cli.archive() + name;
    const CliResult flights = cli.run({"flights"});
    EXPECT_EQ(flights.status, 0) << flights.err;
    EXPECT_EQ(flights.out, kMemoryFlights);
    EXPECT_EQ(flights.err, "Download: " + good + "\n");
}

// status, on, off and delete with a fault in their answer: what the window shows of it, and
// the exit status for a script, which says success only when the answer says it.
TEST_F(CliE2e, LoggerCommandFaults) {
    const std::string status = simulator->statusAnswer();
    const std::string firstHalf = asOutput(status.substr(0, status.size() / 2));
    const char* const lost =
        "Die Verbindung zu Quendarix über COM 1 ist unterbrochen; empfangene Daten können "
        "unvollständig sein. Bitte die Verbindung prüfen und den Befehl wiederholen.";
    const char* const noStatus =
        "Die Antwort auf den Status ist unvollständig: die Zeilen mit DATAFLASH USED und "
        "GLIDERID fehlen";
    struct Case {
        std::vector<std::string> args;
        sim::Fault fault;
        int status;
        std::string out;
        const char* message;
        bool noisy = false;  // out compared without the noise, which must be there
    };
    const Case cases[] = {
        {{"status"}, sim::Fault::NoAnswer, 1, "", "Quendarix antwortet nicht!!!"},
        // What came before the hang-up is shown, then the lost link.
        {{"status"}, sim::Fault::HangUp, 1, firstHalf, lost},
        // The lines up to the last whole one, without the glider ID.
        {{"status"},
         sim::Fault::CutShort,
         1,
         firstHalf,
         "Die Antwort auf den Status ist unvollständig: die Zeile mit GLIDERID fehlt"},
        // The answer ends when the line goes quiet; the rest comes to a closed port.
        {{"status"}, sim::Fault::Stall, 1, firstHalf, "die Zeile mit GLIDERID fehlt"},
        // Shown with the noise in it; the lines are all there around it.
        {{"status"}, sim::Fault::Garbage, 0, asOutput(status), "", true},
        // Noise without a line end: no line to show, no status.
        {{"status"}, sim::Fault::WrongSpeed, 1, "", noStatus},
        // The last line has no end and is not shown.
        {{"status"}, sim::Fault::NoFinalCrLf, 0, asOutput(status.substr(0, status.size() - 2)), ""},
        {{"on"}, sim::Fault::NoAnswer, 1, "", "Quendarix antwortet nicht!!!"},
        {{"off"}, sim::Fault::NoAnswer, 1, "", "Quendarix antwortet nicht!!!"},
        {{"on"}, sim::Fault::HangUp, 1, "", lost},
        {{"off"}, sim::Fault::HangUp, 1, "", lost},
        // Noise inside the confirmation: no confirmation.
        {{"on"},
         sim::Fault::Garbage,
         1,
         "$PQVD,ON,OK\n",
         "Quendarix hat $PQVD,ON nicht bestätigt: die Antwort enthält keine Zeile $PQVD,ON,OK",
         true},
        {{"off"}, sim::Fault::WrongSpeed, 1, "", "Quendarix hat $PQVD,OFF nicht bestätigt"},
        {{"delete", "--yes"}, sim::Fault::NoAnswer, 1, "", "Quendarix antwortet nicht!!!"},
        {{"delete", "--yes"}, sim::Fault::HangUp, 1, "", lost},
        {{"delete", "--yes"},
         sim::Fault::Garbage,
         1,
         "$PQVD,DEL,OK\n",
         "Quendarix hat $PQVD,DEL nicht bestätigt",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + std::to_string(static_cast<int>(c.fault)));
        freshSimulator();
        simulator->setFault(c.fault);
        const CliResult r = cli.run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(c.noisy ? withoutNoise(r.out) : r.out, c.out);
        EXPECT_EQ(withoutNoise(r.out) != r.out, c.noisy) << r.out;
    }
}

// A logger that answers each sentence with bytes the test chooses (answers the simulator
// never gives), on a pseudo-terminal entered as COM 1 of the program's settings.
class ScriptedLogger {
public:
    explicit ScriptedLogger(std::map<std::string, std::string> answers)
        : pty_(openPseudoTerminal(true)), answers_(std::move(answers)) {
        // Held open, so that the line keeps what is written before the program opens it.
        slave_.reset(::open(pty_.slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        termios tio{};
        ::tcgetattr(slave_.get(), &tio);
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B4800);
        ::tcsetattr(slave_.get(), TCSANOW, &tio);
        thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
    }

    void registerAs(const std::string& config) const {
        SettingsStore store(QString::fromStdString(config));
        store.writeString("Ports", "COM1", QString::fromStdString(pty_.slavePath));
    }
    // Bytes on the line before any command, as an earlier exchange may leave them.
    void sendNow(const std::string& bytes) const { (void)writeAll(pty_.master.get(), bytes); }

private:
    void serve(std::stop_token stop) {
        std::string heard;
        while (!stop.stop_requested()) {
            pollfd p{pty_.master.get(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(pty_.master.get(), buf, sizeof buf);
            if (n <= 0) continue;
            heard.append(buf, static_cast<std::size_t>(n));
            for (std::size_t end; (end = heard.find("\r\n")) != std::string::npos;) {
                const std::size_t begin = heard.rfind("$PQVD,", end);
                if (begin != std::string::npos) {
                    const auto answer = answers_.find(heard.substr(begin, end - begin));
                    if (answer != answers_.end()) sendNow(answer->second);
                }
                heard.erase(0, end + 2);
            }
        }
    }

    PseudoTerminal pty_;
    UniqueFd slave_;
    std::map<std::string, std::string> answers_;
    std::jthread thread_;
};

TEST_F(CliE2e, DeleteSucceedsOnlyWhenTheLoggerConfirmsIt) {
    struct Case {
        std::string answer;
        int status;
    };
    const Case cases[] = {
        {"$PQVD,DEL,OK\r\n", 0},
        {"$PQVD,DEL,ERR\r\n", 1},
        {"ERROR\r\n", 1},
        {"\x93\x81\xfe\xc4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const ScriptedLogger logger({{"$PQVD,DEL", c.answer}});
        logger.registerAs(cli.config());
        const CliResult r = cli.run({"delete", "--yes"});
        EXPECT_EQ(r.status, c.status) << r.err;
        const bool said = r.err.find(
                              "Quendarix hat $PQVD,DEL nicht bestätigt: die Antwort "
                              "enthält keine Zeile $PQVD,DEL,OK") != std::string::npos;
        EXPECT_EQ(said, c.status != 0) << r.err;
    }
}

// Bytes an earlier exchange left on the line are dropped before the command: never shown as
// its answer, never taken for the status.
TEST_F(CliE2e, StaleBytesOnTheLineAreNoAnswer) {
    {
        const ScriptedLogger logger({});
        logger.registerAs(cli.config());
        logger.sendNow(",0004,OK\r\n$PQVD,SET,0005,OK\r\n");
        const CliResult r = cli.run({"status"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Quendarix antwortet nicht!!!"), std::string::npos) << r.err;
    }
    // The rest of a stalled status answer comes to a closed port and waits there; the next
    // status shows only its own lines.
    simulator->registerAs(cli.config(), 1);
    simulator->setFault(sim::Fault::Stall);
    EXPECT_EQ(cli.run({"status"}).status, 1);
    ASSERT_TRUE(simulator->waitForIdle(10s));
    simulator->setFault(sim::Fault::None);
    const CliResult r = cli.run({"status"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, asOutput(simulator->statusAnswer()));
}

TEST_F(CliE2e, APortThatCannotBeOpenedNamesTheDevices) {
    const CliResult r = cli.run({"--port", "COM7", "status"});
    EXPECT_EQ(r.status, 1);
    // The command line says it in its own German, not in the component's English.
    EXPECT_NE(r.err.find("Gerät nicht gefunden: COM7 (/dev/ttyACM2)"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Specified device"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Versuchtes Gerät: /dev/ttyACM2 (COM7)"), std::string::npos) << r.err;
    const CliResult path = cli.run({"--port", "/dev/qr-no-such-tty", "status"});
    EXPECT_EQ(path.status, 1);
    EXPECT_NE(path.err.find("Versuchtes Gerät: /dev/qr-no-such-tty\n"), std::string::npos)
        << path.err;
    // The simulator's device by its path works like its COM number.
    EXPECT_EQ(cli.run({"--port", simulator->devicePath(), "status"}).status, 0);
}

TEST_F(CliE2e, DeleteOnlyWithYes) {
    CliResult r = cli.run({"delete"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--yes"), std::string::npos);
    EXPECT_EQ(simulator->received(), "");
    EXPECT_EQ(simulator->memory(), kMemory);
    r = cli.run({"delete", "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "$PQVD,DEL,OK\n");
    EXPECT_EQ(simulator->memory(), "");
}

TEST_F(CliE2e, OnAndOff) {
    CliResult r = cli.run({"on"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "$PQVD,ON,OK\n");
    EXPECT_NE(r.err.find("Schalte Quendarix ein / Reset"), std::string::npos);
    r = cli.run({"off"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "$PQVD,OFF,OK\n");
    EXPECT_EQ(simulator->sentencesReceived("ON"), 1);
    EXPECT_EQ(simulator->sentencesReceived("OFF"), 1);
}

TEST_F(CliE2e, SettingsSendWritesTheOwnerSettingsThenSwitchesOn) {
    const CliResult r = cli.run({"settings", "send"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(simulator->sentencesReceived("SET"), 67);
    EXPECT_EQ(simulator->settings(0x00, 16), "Zora Quendel    ");
    EXPECT_EQ(simulator->settings(0x10, 16), "Skyfox Alto 3   ");
    EXPECT_EQ(simulator->settings(0x20, 16), "D-4711          ");
    EXPECT_EQ(simulator->settings(0xCF, 1), std::string(1, '\x02'));
    EXPECT_EQ(simulator->settings(0xDF, 1), std::string(1, '\x28'));
    EXPECT_EQ(simulator->sentencesReceived("ON"), 1);
    EXPECT_NE(r.err.find("100 % (67 von 67 Sätze)"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(CliE2e, SettingsSendTakesEachOwnerSettingAsAnOptionAndStoresIt) {
    const CliResult r = cli.run({"-q", "settings", "send", "--pilot", "Åsa Öberg", "--glider-type",
                                 "Wing 5", "--glider-id", "D-0815", "--interval", "60",
                                 "--power-down", "255", "--lcd", "off"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(simulator->sentencesReceived("SET"), 67);
    const std::string pilotOnTheLogger = "\305sa \326berg       ";  // Latin-1, octal escapes
    EXPECT_EQ(simulator->settings(0x00, 16), pilotOnTheLogger);
    EXPECT_EQ(simulator->settings(0x10, 16), "Wing 5          ");
    EXPECT_EQ(simulator->settings(0x20, 16), "D-0815          ");
    EXPECT_EQ(simulator->settings(0xCF, 1), std::string(1, '\x3C'));
    EXPECT_EQ(simulator->settings(0xDF, 1), std::string(1, '\xFF'));
    EXPECT_EQ(simulator->settings(0xEF, 1), std::string(1, '\x00'));
    // Stored as the dialog stores them: the texts as given, numbers as decimal text.
    const SettingsStore store(QString::fromStdString(cli.config()));
    const QString group = QStringLiteral("Zelmor");
    EXPECT_EQ(store.readString(group, "setPLT", {}), QStringLiteral("Åsa Öberg"));
    EXPECT_EQ(store.readString(group, "setGTY", {}), QStringLiteral("Wing 5"));
    EXPECT_EQ(store.readString(group, "setGID", {}), QStringLiteral("D-0815"));
    EXPECT_EQ(store.readString(group, "setINT", {}), QStringLiteral("60"));
    EXPECT_EQ(store.readString(group, "setPWD", {}), QStringLiteral("255"));
    EXPECT_EQ(store.readString(group, "setLCD", {}), QStringLiteral("FALSE"));

    // One option: the others stay as stored, and go to the logger as they are.
    ASSERT_EQ(cli.run({"-q", "settings", "send", "--interval", "1"}).status, 0);
    EXPECT_EQ(simulator->settings(0x00, 16), pilotOnTheLogger);
    EXPECT_EQ(simulator->settings(0xCF, 1), std::string(1, '\x01'));
    EXPECT_EQ(SettingsStore(QString::fromStdString(cli.config())).readString(group, "setPLT", {}),
              QStringLiteral("Åsa Öberg"));
}

TEST_F(CliE2e, SettingsSendFaults) {
    simulator->setFault(sim::Fault::NoAnswer);
    CliResult r = cli.run({"-q", "settings", "send"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Quendarix antwortet nicht!!!"), std::string::npos) << r.err;
    simulator->setFault(sim::Fault::HangUp);
    r = cli.run({"-q", "settings", "send"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Verbindung zu Quendarix unterbrochen"), std::string::npos) << r.err;
    EXPECT_EQ(cli.run({"settings"}).status, 2);
}

// The logger falls silent after a few sentences: no 100 %, no success, and the sentences
// without a confirmation are named.
TEST_F(CliE2e, SettingsSendSucceedsOnlyWhenEverySentenceIsConfirmed) {
    CliResult r;
    std::thread run([&] { r = cli.run({"settings", "send"}); });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (simulator->sentencesReceived("SET") < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    simulator->setFault(sim::Fault::NoAnswer);
    run.join();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.find("100 %"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Einstellungen an Quendarix gesendet."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Quendarix hat nur 5 von 67 Sätzen bestätigt; ohne Bestätigung "
                         "($PQVD,SET,<Adresse>,OK): 0005, 0006, 0007, 0008, 0009, 000A, 000B, "
                         "000C und 54 weitere"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(simulator->sentencesReceived("ON"), 0);
}

// SIGINT, SIGTERM and SIGHUP in the middle of a download: the port is closed, what came is
// kept as cut off, the progress line ends, and the exit status says which signal it was.
TEST_F(CliE2e, ASignalDuringTheDownloadKeepsWhatCame) {
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case& c :
         {Case{SIGINT, "SIGINT"}, Case{SIGTERM, "SIGTERM"}, Case{SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(cli.archive());
        freshSimulator(true);  // at 4800 bps the memory takes about five seconds
        const pid_t pid = cli.start({"--speed", "4800", "download"});
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (cli.errSoFar().find(" % (") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        ::kill(pid, c.signal);
        const CliResult r = cli.wait(pid);
        EXPECT_EQ(r.status, 128 + c.signal) << r.err;
        ASSERT_EQ(kept().size(), 1u) << r.err;
        EXPECT_EQ(keptKind(kept()[0]), ".cut.qvd");
        const std::string bytes = keptBytes();
        EXPECT_TRUE(!bytes.empty() && bytes.size() < kMemory.size() && kMemory.starts_with(bytes))
            << bytes.size();
        EXPECT_NE(r.err.find("\nAbgebrochen durch " + std::string(c.name) + ": " +
                             std::to_string(bytes.size()) + " Bytes behalten in " + cli.archive() +
                             kept()[0] + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("100 %"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Two saves of the same download into one folder at once write each flight once.
TEST_F(CliE2e, TwoSavesAtOnceWriteEachFlightOnce) {
    ASSERT_EQ(cli.run({"download"}).status, 0);
    CliRunner other;  // the same settings and archive, another process
    std::filesystem::copy(cli.root() + "/config", other.root() + "/config",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(cli.root() + "/data", other.root() + "/data",
                          std::filesystem::copy_options::recursive);
    const pid_t first = cli.start({"save", "--all"});
    const pid_t next = other.start({"save", "--all"});
    const CliResult one = cli.wait(first);
    const CliResult second = other.wait(next);
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(cli.igcFiles().size(), 3u);
}

}  // namespace
}  // namespace qr
