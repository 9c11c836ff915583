// The trace of the serial line made by quendarix-cli (--trace, QR_TRACE_SERIAL), and a
// traced download played again by the simulator (qvdsim --replay), as a developer replays a
// user's failing download.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "CliRunner.h"
#include "common/UniqueFd.h"
#include "qvdsim/LoggerSimulator.h"
#include "serial/SerialTrace.h"
#include "settings/SettingsStore.h"
#include "support/Pipe.h"
#include "support/SmallMemory.h"
#include "support/TraceLines.h"

namespace qr {
namespace {

using namespace std::chrono_literals;
using serial::TraceEvent;
using test::CliResult;
using test::CliRunner;

// qvdsim --replay TRACE as COM 1 of a settings file, until it is destroyed.
class ReplayingSimulator {
public:
    ReplayingSimulator(const std::string& trace, const std::string& ini) {
        test::Pipe in = test::openPipe(O_CLOEXEC);
        test::Pipe out = test::openPipe(O_CLOEXEC);
        if (!in.readEnd || !out.readEnd) return;
        const std::vector<std::string> args{QR_QVDSIM, "--replay", trace, "--settings",
                                            ini,       "--com",    "1"};
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in.readEnd.get(), 0);
            ::dup2(out.writeEnd.get(), 1);
            ::execv(QR_QVDSIM, argv.data());
            ::_exit(127);
        }
        in.readEnd.reset();
        input_ = std::move(in.writeEnd);
        out.writeEnd.reset();
        // The device path, once it is registered.
        for (char c; ::read(out.readEnd.get(), &c, 1) == 1 && c != '\n';) device_ += c;
    }
    ~ReplayingSimulator() {
        input_.reset();  // the end of its input ends it
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    const std::string& device() const { return device_; }

private:
    pid_t pid_ = -1;
    UniqueFd input_;
    std::string device_;
};

class CliTrace : public ::testing::Test {
protected:
    void SetUp() override {
        {
            SettingsStore store(QString::fromStdString(cli.config()));
            store.writeString("Zelmor", "COM Speed", "5");
        }
        freshSimulator();
    }

    // A logger of its own, registered as COM 1.
    void freshSimulator() {
        sim::SimulatorConfig config;
        config.memory = test::smallMemory();
        config.stallTime = 2000ms;
        simulator = std::make_unique<sim::LoggerSimulator>(config);  // paced, as a real line
        simulator->start();
        simulator->registerAs(cli.config(), 1);
    }

    // download with the fault in the answer to the download sentence only.
    CliResult downloadWith(sim::Fault fault, const std::string& trace) {
        const pid_t pid = cli.start({"--trace", trace, "download"});
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (simulator->sentencesReceived("STA") == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        simulator->setFault(fault);
        return cli.wait(pid);
    }

    // What the archive kept last (and is cleared of): its kind and bytes.
    std::pair<std::string, std::string> takeKept() {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& e : std::filesystem::directory_iterator(cli.archive(), error))
            files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::pair<std::string, std::string> kept;
        if (!files.empty()) {
            const std::string name = files.back().filename().string();
            kept = {name.substr(name.find('.')), CliRunner::read(files.back().string())};
        }
        std::filesystem::remove_all(cli.archive());
        return kept;
    }

    // Standard error without the progress lines and with the archive's names made alike.
    static std::string messages(const std::string& err) {
        static const std::regex stamp("\\d{4}-\\d\\d-\\d\\d_\\d{6}_\\d{6}");
        std::string out;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);)
            if (line.find(" % (") == std::string::npos)
                out += std::regex_replace(line, stamp, "STAMP") + "\n";
        return out;
    }

    std::string tracePath(const std::string& name) const { return cli.root() + "/" + name; }

    CliRunner cli;
    std::unique_ptr<sim::LoggerSimulator> simulator;
};

// The option and the variable both trace a command's bytes; the option wins; a trace that
// cannot be written stops the command before it speaks to the logger.
TEST_F(CliTrace, TheOptionAndTheVariableTraceEveryByteOfACommand) {
    const std::string byOption = tracePath("option.trace"), byVariable = tracePath("env.trace");
    CliResult r = cli.run({"--trace", byOption, "status"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<serial::TraceLine> lines = test::readTrace(byOption);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front().event, TraceEvent::Open);
    EXPECT_EQ(lines.front().data, simulator->devicePath());
    EXPECT_EQ(lines.back().event, TraceEvent::Close);
    EXPECT_EQ(test::traceBytes(lines, TraceEvent::Tx), "\n\r$PQVD,STA\r\n");
    EXPECT_EQ(test::traceBytes(lines, TraceEvent::Tx), simulator->received());
    EXPECT_EQ(test::traceBytes(lines, TraceEvent::Rx), simulator->statusAnswer());
    for (const serial::TraceLine& line : lines) {
        EXPECT_EQ(line.pid, lines.front().pid);
        EXPECT_EQ(line.port, "COM1");
        EXPECT_EQ(line.bitsPerSecond, 4800);
    }

    ::setenv(serial::kTraceVariable, byVariable.c_str(), 1);
    r = cli.run({"on"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::traceBytes(test::readTrace(byVariable), TraceEvent::Tx), "\n\r$PQVD,ON\r\n");
    const std::size_t variableLines = test::readTrace(byVariable).size();
    r = cli.run({"--trace", byOption, "off"});
    EXPECT_EQ(r.status, 0) << r.err;
    ::unsetenv(serial::kTraceVariable);
    EXPECT_EQ(test::readTrace(byVariable).size(), variableLines);
    lines = test::readTrace(byOption);  // appended to what the status left there
    EXPECT_EQ(test::traceBytes(lines, TraceEvent::Tx), "\n\r$PQVD,STA\r\n\n\r$PQVD,OFF\r\n");

    simulator->clearReceived();
    const std::string nowhere = cli.root() + "/no-such-folder/x.trace";
    r = cli.run({"--trace", nowhere, "status"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Aufzeichnung der Leitung in " + nowhere + " nicht möglich"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(simulator->received(), "");
}

// A user's download that failed, traced; the trace played by qvdsim --replay to the same
// program: the same outcome, the same messages and the same bytes received.
TEST_F(CliTrace, AReplayedDownloadEndsAsTheTracedOneDid) {
    for (const sim::Fault fault :
         {sim::Fault::CutShort, sim::Fault::Garbage, sim::Fault::Stall, sim::Fault::HangUp}) {
        SCOPED_TRACE(static_cast<int>(fault));
        const std::string traced = tracePath("user.trace"), replayed = tracePath("replay.trace");
        std::filesystem::remove(traced);
        std::filesystem::remove(replayed);
        freshSimulator();
        const CliResult original = downloadWith(fault, traced);
        const auto originalKept = takeKept();
        simulator.reset();

        const ReplayingSimulator replay(traced, cli.config());
        ASSERT_FALSE(replay.device().empty());
        const CliResult again = cli.run({"--trace", replayed, "download"});
        const auto againKept = takeKept();

        EXPECT_EQ(again.status, original.status) << original.err << again.err;
        EXPECT_EQ(again.out, original.out);
        EXPECT_EQ(messages(again.err), messages(original.err));
        EXPECT_EQ(againKept.first, originalKept.first);
        EXPECT_TRUE(againKept.second == originalKept.second)
            << againKept.second.size() << " bytes against " << originalKept.second.size();
        const auto tracedLines = test::readTrace(traced), replayedLines = test::readTrace(replayed);
        if (fault == sim::Fault::HangUp) {
            // However late the program met the hang-up (on switching back to 4800 bps, say),
            // the trace has it.
            EXPECT_TRUE(std::any_of(tracedLines.begin(), tracedLines.end(), [](const auto& l) {
                return l.event == TraceEvent::Error && l.data == "0x0400 CE_IOE";
            }));
        }
        EXPECT_TRUE(test::traceBytes(replayedLines, TraceEvent::Rx) ==
                    test::traceBytes(tracedLines, TraceEvent::Rx));
        EXPECT_EQ(test::traceBytes(replayedLines, TraceEvent::Tx),
                  test::traceBytes(tracedLines, TraceEvent::Tx));
    }
}

}  // namespace
}  // namespace qr
