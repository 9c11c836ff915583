// QR_TRACE_SERIAL in the window program: quendarix-reader started as a user starts it, with
// the logger simulator as COM 1. On its first showing the window tries the chosen port
// (opens and closes it, sending nothing); the trace must show exactly that.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qvdsim/LoggerSimulator.h"
#include "serial/SerialTrace.h"
#include "settings/SettingsStore.h"
#include "support/TraceLines.h"

namespace qr {
namespace {

using namespace std::chrono_literals;
using serial::TraceEvent;

// quendarix-reader, offscreen, with its settings in the given folder; ended when destroyed.
class WindowProgram {
public:
    WindowProgram(const std::string& home, const std::string& trace) {
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                     "HOME=" + home, "QT_QPA_PLATFORM=offscreen",
                                     std::string(serial::kTraceVariable) + "=" + trace};
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string errPath = home + "/stderr";
        char program[] = QR_READER;
        char* argv[] = {program, nullptr};
        pid_ = ::fork();
        if (pid_ == 0) {
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            ::execve(QR_READER, argv, envp.data());
            ::_exit(127);
        }
    }
    ~WindowProgram() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }
    bool running() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

// Waits until the condition holds, at most 20 s.
bool eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class SerialTraceVariable : public ::testing::Test {
protected:
    void SetUp() override {
        logger.start();
        logger.registerAs(ini, 1);
        SettingsStore(QString::fromStdString(ini)).writeString("Zelmor", "COM Port", "1");
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir dir;
    const std::string home = dir.path().toStdString();
    const std::string ini = home + "/QuendarixReader/QuendarixReader.ini";
    sim::LoggerSimulator logger;
};

TEST_F(SerialTraceVariable, TheWindowTracesItsTryOfThePort) {
    const std::string trace = home + "/window.trace";
    const WindowProgram window(home, trace);
    ASSERT_TRUE(eventually([&] { return read(trace).find(" close") != std::string::npos; }))
        << read(home + "/stderr");
    const std::vector<serial::TraceLine> lines = test::readTrace(trace);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].event, TraceEvent::Open);
    EXPECT_EQ(lines[0].data, logger.devicePath());
    EXPECT_EQ(lines[1].event, TraceEvent::Close);
    for (const serial::TraceLine& line : lines) {
        EXPECT_EQ(line.pid, window.pid());
        EXPECT_EQ(line.port, "COM1");
        EXPECT_EQ(line.bitsPerSecond, 4800);
    }
    EXPECT_EQ(logger.received(), "");
}

TEST_F(SerialTraceVariable, ATraceThatCannotBeWrittenIsNamedAndTheWindowGoesOn) {
    const std::string trace = home + "/no-such-folder/window.trace";
    const WindowProgram window(home, trace);
    const std::string expected = "quendarix-reader: Aufzeichnung der Leitung in " + trace;
    ASSERT_TRUE(eventually([&] {
        return read(home + "/stderr").find(expected) != std::string::npos;
    })) << read(home + "/stderr");
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(window.running());
}

}  // namespace
}  // namespace qr
