// Speed of the serial port component over a pseudo-terminal, and of the simulated logger.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "common/PseudoTerminal.h"
#include "qvdsim/LoggerSimulator.h"
#include "serial/SerialTrace.h"
#include "serial/TComPort.h"
#include "settings/PortTable.h"
#include "settings/SettingsStore.h"

namespace {

using Clock = std::chrono::steady_clock;

// A pty whose slave is entered as COM9 in a temporary settings store.
struct Line {
    Line() {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        qr::SettingsStore().writeString("Ports", "COM9", QString::fromStdString(pty.slavePath));
        port.setDeviceResolver(qr::portsTableResolver());
        port.setPortNum(9);
        port.setBaudrate(qr::TComBaudrate::br115200);
    }
    ~Line() { port.Close(); }
    void send(const char* data, std::size_t size) const {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(master(), data + done, size - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else {
                pollfd p{master(), POLLOUT, 0};
                ::poll(&p, 1, 100);
            }
        }
    }
    int master() const { return pty.master.get(); }
    QTemporaryDir dir;
    qr::PseudoTerminal pty = qr::openPseudoTerminal(true);
    qr::TComPort port;
};

// Every port opened while it lives traces its line into a temporary file.
struct Traced {
    Traced() {
        qr::TCustomComPort::setTraceFile(
            std::make_shared<qr::serial::TraceFile>(dir.filePath("trace").toStdString()));
    }
    ~Traced() { qr::TCustomComPort::setTraceFile(nullptr); }
    QTemporaryDir dir;
};

void pumpUntil(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!done() && Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Bytes from the far end to a handler that reads them, as fast as the pty carries them.
void serialReceive(benchmark::State& state) {
    Line line;
    std::size_t received = 0;
    line.port.OnRxChar = [&](qr::TCustomComPort& sender, int) {
        received += sender.ReadText().size();
    };
    line.port.Open();
    const std::string block(static_cast<std::size_t>(state.range(0)), 'B');
    for (auto _ : state) {
        received = 0;
        std::thread writer([&] { line.send(block.data(), block.size()); });
        pumpUntil([&] { return received >= block.size(); });
        writer.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
void BM_SerialReceive(benchmark::State& state) {
    serialReceive(state);
}
// The same with every byte written to a trace on the way.
void BM_SerialReceiveTraced(benchmark::State& state) {
    const Traced traced;
    serialReceive(state);
}
BENCHMARK(BM_SerialReceive)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerialReceiveTraced)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bytes queued with WriteText in sentence-sized pieces until the far end has them all.
void BM_SerialSend(benchmark::State& state) {
    Line line;
    line.port.Open();
    const std::string piece(64, 'S');
    const std::size_t total = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::size_t got = 0;
        std::atomic<bool> refused = false;  // a write failed: the rest never comes
        std::thread reader([&] {
            char buf[8192];
            while (got < total && !refused) {
                const ssize_t n = ::read(line.master(), buf, sizeof buf);
                if (n > 0) {
                    got += static_cast<std::size_t>(n);
                } else {
                    pollfd p{line.master(), POLLIN, 0};
                    ::poll(&p, 1, 100);
                }
            }
        });
        for (std::size_t sent = 0; sent < total && !refused; sent += piece.size())
            refused = !line.port.WriteText(piece);
        reader.join();
        if (refused) {
            state.SkipWithError("WriteText failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SerialSend)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// From a byte written at the far end to OnRxChar running on the GUI thread.
void serialRxLatency(benchmark::State& state) {
    Line line;
    Clock::time_point sentAt, handledAt;
    bool handled = false;
    line.port.OnRxChar = [&](qr::TCustomComPort& sender, int) {
        handledAt = Clock::now();
        sender.ReadText();
        handled = true;
    };
    line.port.Open();
    for (auto _ : state) {
        handled = false;
        sentAt = Clock::now();
        line.send("x", 1);
        pumpUntil([&] { return handled; });
        state.SetIterationTime(std::chrono::duration<double>(handledAt - sentAt).count());
    }
}
void BM_SerialRxLatency(benchmark::State& state) {
    serialRxLatency(state);
}
void BM_SerialRxLatencyTraced(benchmark::State& state) {
    const Traced traced;
    serialRxLatency(state);
}
BENCHMARK(BM_SerialRxLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerialRxLatencyTraced)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A paced download from the simulated logger: the time it takes against the line time
// (10 bits per byte at the chosen speed); the counter ratio should stay near 1.
void BM_PacedDownload(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    const int speed = qr::sim::speedForIndex(index);
    qr::sim::SimulatorConfig config;
    config.memory = qr::sim::sampleMemory().substr(0, static_cast<std::size_t>(speed) / 10 * 2);
    qr::sim::LoggerSimulator logger(config);
    logger.start();
    Line line;
    logger.registerAs(qr::SettingsStore::defaultPath().toStdString(), 9);
    std::string got;
    line.port.OnRxChar = [&](qr::TCustomComPort& sender, int) { got += sender.ReadText(); };
    line.port.setBaudrate(qr::TComBaudrate::br4800);
    line.port.Open();
    const double lineTime = static_cast<double>(config.memory.size()) * 10.0 / speed;
    double ratio = 0;
    for (auto _ : state) {
        got.clear();
        line.port.setBaudrate(qr::TComBaudrate::br4800);
        if (!line.port.WriteText("$PQVD,IGC," + std::to_string(index) + "\r\n")) {
            state.SkipWithError("the download command was not sent");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        line.port.setBaudrate(index == 4 ? qr::TComBaudrate::br57600 : qr::TComBaudrate::br115200);
        pumpUntil([&] { return !got.empty(); });
        const auto first = Clock::now();
        pumpUntil([&] { return got.size() >= config.memory.size(); });
        const double seconds = std::chrono::duration<double>(Clock::now() - first).count();
        state.SetIterationTime(seconds);
        ratio = seconds / lineTime;
    }
    state.counters["line_s"] = lineTime;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_PacedDownload)
    ->Arg(4)
    ->Arg(5)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
