// The trace of the serial line, written by the serial port component while it talks to the
// logger simulator over a pseudo-terminal. The simulator is the independent witness: what
// it received must be what the trace says was sent, what it sent what the trace says was
// received.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <thread>

#include "serial/SerialTrace.h"
#include "serial/TComPort.h"
#include "support/EventPump.h"
#include "support/SimulatorPort.h"
#include "support/SmallMemory.h"
#include "support/TempConfig.h"
#include "support/TraceLines.h"

using namespace std::chrono_literals;

namespace qr {
namespace {

using serial::TraceEvent;
using serial::TraceLine;

// A trace file for every port the test opens; none again afterwards.
class SerialTrace : public ::testing::Test {
protected:
    void SetUp() override {
        TCustomComPort::setTraceFile(std::make_shared<serial::TraceFile>(path));
    }
    void TearDown() override { TCustomComPort::setTraceFile(nullptr); }

    // The bytes a port collects, as the program's receive handler does.
    static void collect(TComPort& port, std::string& bytes) {
        port.OnRxChar = [&bytes](TCustomComPort& sender, int) { bytes += sender.ReadText(); };
    }
    static std::vector<TraceLine> of(const std::vector<TraceLine>& lines, const std::string& port) {
        std::vector<TraceLine> out;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                     [&](const TraceLine& l) { return l.port == port; });
        return out;
    }
    // The events in order, runs of tx or rx lines taken as one.
    static std::vector<TraceEvent> shape(const std::vector<TraceLine>& lines) {
        std::vector<TraceEvent> out;
        for (const TraceLine& l : lines)
            if (out.empty() || out.back() != l.event) out.push_back(l.event);
        return out;
    }

    test::TempConfig config;
    QTemporaryDir dir;
    const std::string path = dir.filePath("trace.txt").toStdString();
};

// The program's download: the sentence at 4800 bps, a pause, the switch to 115200 bps, the
// answer until the line is quiet, back to 4800 bps.
TEST_F(SerialTrace, ADownloadIsTracedByteForByteWithItsSpeedSwitchesInTimeOrder) {
    sim::SimulatorConfig simConfig;
    simConfig.memory = test::smallMemory();
    sim::LoggerSimulator logger(simConfig);  // paced: the answer comes in many reads
    test::startSimulatorAs(logger, 3);

    TComPort port;
    std::string received;
    collect(port, received);
    port.setPortNum(3);
    port.setBaudrate(TComBaudrate::br4800);
    port.Open();
    ASSERT_TRUE(port.WriteText("\n\r"));
    ASSERT_TRUE(port.WriteText("$PQVD,IGC,5\r\n"));
    ASSERT_TRUE(logger.waitForReceived(15, 5s));
    std::this_thread::sleep_for(200ms);
    port.setBaudrate(TComBaudrate::br115200);
    ASSERT_TRUE(test::pumpUntil([&] { return received.size() >= simConfig.memory.size(); }));
    test::pumpFor(100ms);
    port.setBaudrate(TComBaudrate::br4800);
    port.Close();
    ASSERT_EQ(received, simConfig.memory);

    const std::vector<TraceLine> lines = test::readTrace(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(shape(lines), (std::vector{TraceEvent::Open, TraceEvent::Tx, TraceEvent::Speed,
                                         TraceEvent::Rx, TraceEvent::Speed, TraceEvent::Close}));
    for (const TraceLine& line : lines) {
        EXPECT_EQ(line.pid, ::getpid());
        EXPECT_EQ(line.port, "COM3");
        if (line.event == TraceEvent::Open || line.event == TraceEvent::Tx) {
            EXPECT_EQ(line.bitsPerSecond, 4800) << serial::formatTraceLine(line);
        } else if (line.event == TraceEvent::Rx) {
            EXPECT_EQ(line.bitsPerSecond, 115200) << serial::formatTraceLine(line);
        }
    }
    EXPECT_EQ(lines.front().data, logger.devicePath());
    EXPECT_EQ(test::traceBytes(lines, TraceEvent::Tx), logger.received());
    EXPECT_EQ(test::traceBytes(lines, TraceEvent::Rx), simConfig.memory);
    // Each read is stamped when it happens: the paced answer spreads over its line time.
    const auto isRx = [](const TraceLine& l) { return l.event == TraceEvent::Rx; };
    const std::int64_t lineMicros = simConfig.memory.size() * 10 * 1000000 / 115200;
    EXPECT_GE(std::find_if(lines.rbegin(), lines.rend(), isRx)->micros -
                  std::find_if(lines.begin(), lines.end(), isRx)->micros,
              lineMicros / 2);
    const auto speed = [&](int bps, const char* before) {
        return std::count_if(lines.begin(), lines.end(), [&](const TraceLine& l) {
            return l.event == TraceEvent::Speed && l.bitsPerSecond == bps && l.data == before;
        });
    };
    EXPECT_EQ(speed(115200, "4800"), 1);
    EXPECT_EQ(speed(4800, "115200"), 1);
    EXPECT_EQ(lines.back().bitsPerSecond, 4800);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(),
                               [](const auto& a, const auto& b) { return a.micros < b.micros; }));
    // The time stamps are the monotonic clock's: the pause before the switch shows.
    const auto tx = std::find_if(lines.rbegin(), lines.rend(),
                                 [](const TraceLine& l) { return l.event == TraceEvent::Tx; });
    const auto up = std::find_if(lines.begin(), lines.end(),
                                 [](const TraceLine& l) { return l.event == TraceEvent::Speed; });
    EXPECT_GE(up->micros - tx->micros, 200000);
}

// Two ports downloading at once into one trace: every line whole, each port's bytes its own.
TEST_F(SerialTrace, TwoPortsAtOnceWriteWholeLinesThatTellThemApart) {
    sim::SimulatorConfig first, second;
    first.memory = test::smallMemory();
    second.memory = test::smallFlight(7, "070826", 90);
    sim::LoggerSimulator loggerA(first), loggerB(second);
    test::startSimulatorAs(loggerA, 4);
    test::startSimulatorAs(loggerB, 5);

    TComPort portA, portB;
    std::string inA, inB;
    collect(portA, inA);
    collect(portB, inB);
    for (auto [port, number] : {std::pair{&portA, 4}, std::pair{&portB, 5}}) {
        port->setPortNum(number);
        port->setBaudrate(TComBaudrate::br4800);
        port->Open();
        ASSERT_TRUE(port->WriteText("$PQVD,IGC,5\r\n"));
    }
    std::this_thread::sleep_for(200ms);
    portA.setBaudrate(TComBaudrate::br115200);
    portB.setBaudrate(TComBaudrate::br115200);
    ASSERT_TRUE(test::pumpUntil(
        [&] { return inA.size() >= first.memory.size() && inB.size() >= second.memory.size(); }));
    portA.Close();
    portB.Close();

    const std::vector<TraceLine> lines = test::readTrace(path);
    for (const auto& [name, memory] :
         {std::pair{"COM4", first.memory}, std::pair{"COM5", second.memory}}) {
        SCOPED_TRACE(name);
        const std::vector<TraceLine> own = of(lines, name);
        EXPECT_EQ(shape(own), (std::vector{TraceEvent::Open, TraceEvent::Tx, TraceEvent::Speed,
                                           TraceEvent::Rx, TraceEvent::Close}));
        EXPECT_EQ(test::traceBytes(own, TraceEvent::Tx), "$PQVD,IGC,5\r\n");
        EXPECT_EQ(test::traceBytes(own, TraceEvent::Rx), memory);
    }
    EXPECT_EQ(of(lines, "COM4").size() + of(lines, "COM5").size(), lines.size());
}

// A logger pulled out: the hang-up as the error the program is told of; then a device that
// is not there, with the reason it cannot be opened.
TEST_F(SerialTrace, AHangUpAndAFailedOpenAreTraced) {
    sim::LoggerSimulator logger;
    test::startSimulatorAs(logger, 6);
    TComPort port;
    std::vector<int> errors;
    port.OnError = [&](TCustomComPort&, int e) { errors.push_back(e); };
    port.setPortNum(6);
    port.setBaudrate(TComBaudrate::br4800);
    port.Open();
    const std::string device = logger.devicePath();
    logger.unplug();
    ASSERT_TRUE(test::pumpUntil([&] { return !errors.empty(); }));
    port.Close();
    const std::string absent = dir.filePath("no-device").toStdString();
    port.setDeviceName(absent);
    EXPECT_THROW(port.Open(), EComPortError);

    const std::vector<TraceLine> lines = test::readTrace(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].event, TraceEvent::Open);
    EXPECT_EQ(lines[0].data, device);
    EXPECT_EQ(lines[1].event, TraceEvent::Error);
    EXPECT_EQ(lines[1].data, "0x0400 CE_IOE");
    EXPECT_EQ(lines[2].event, TraceEvent::Close);
    EXPECT_EQ(lines[3].event, TraceEvent::OpenError);
    EXPECT_EQ(lines[3].port, absent);
    EXPECT_EQ(lines[3].data, "Specified device not found (" + absent + ").");
}

}  // namespace
}  // namespace qr
