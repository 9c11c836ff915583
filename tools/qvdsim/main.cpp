// qvdsim: plays the logger on a pseudo-terminal until it is killed or its standard input
// ends. Prints the device path, and enters it as COM<n> into the given settings file.
//
//   qvdsim [--memory FILE] [--settings INI] [--com N] [--fault F] [--no-pacing] [--help]
//   qvdsim --replay TRACE [--settings INI] [--com N]
//
// F: none, no-answer, cut-short, stall, hang-up, garbage, no-final-crlf, wrong-speed.
// --replay answers each sentence with what a trace of the serial line (QR_TRACE_SERIAL,
// quendarix-cli --trace) received after it, with its timing (qvdsim/ReplayScript.h).
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QString>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "common/Errors.h"
#include "common/WholeFile.h"
#include "qvdsim/LoggerSimulator.h"
#include "settings/SettingsStore.h"

namespace {

constexpr const char* kUsage =
    "usage: qvdsim [--memory FILE] [--settings INI] [--com N] [--fault F] [--no-pacing]\n"
    "       qvdsim --replay TRACE [--settings INI] [--com N]\n"
    "  F: none, no-answer, cut-short, stall, hang-up, garbage, no-final-crlf, wrong-speed\n";

int usage(const char* message) {
    std::cerr << "qvdsim: " << message << "\n" << kUsage;
    return 2;
}

// The answer to --help, on standard output.
int help() {
    std::cout
        << "qvdsim plays the Quendarix logger on a pseudo-terminal until it is stopped (Ctrl+C,\n"
           "SIGTERM) or its standard input ends. It prints the device path and enters it as\n"
           "COM<N> into the [Ports] group of the settings file, so that the program and\n"
           "quendarix-cli find it.\n\n"
        << kUsage
        << "\n"
           "  --memory FILE  the track memory it sends (default: its sample of four flights)\n"
           "  --settings INI the settings file (default: the program's own)\n"
           "  --com N        the COM number it is entered as (default: 1)\n"
           "  --fault F      a fault to play: no answer, an answer cut short, a stall or a\n"
           "                 hang-up in mid-download, garbage bytes, no final CR LF, or a\n"
           "                 download at the wrong speed\n"
           "  --no-pacing    send as fast as the pseudo-terminal takes it, not at the line rate\n"
           "  --replay TRACE play the logger's side of a trace of the serial line (made with\n"
           "                 QR_TRACE_SERIAL or quendarix-cli --trace): each sentence the\n"
           "                 program sends gets what the trace received after it, at its times\n"
           "  --help         this help\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using qr::sim::Fault;
    static const std::map<std::string, Fault> kFaults = {{"none", Fault::None},
                                                         {"no-answer", Fault::NoAnswer},
                                                         {"cut-short", Fault::CutShort},
                                                         {"stall", Fault::Stall},
                                                         {"hang-up", Fault::HangUp},
                                                         {"garbage", Fault::Garbage},
                                                         {"no-final-crlf", Fault::NoFinalCrLf},
                                                         {"wrong-speed", Fault::WrongSpeed}};

    qr::sim::SimulatorConfig config;
    std::string settingsPath = qr::SettingsStore::defaultPath().toStdString();
    int com = 1;
    Fault fault = Fault::None;
    bool emptyMemory = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--memory" && hasValue) {
            try {
                config.memory = qr::readWholeFile(argv[++i]);
            } catch (const qr::EInOutError&) {
                return usage("cannot read the memory file");
            }
            emptyMemory = config.memory.empty();
        } else if (arg == "--settings" && hasValue) {
            settingsPath = argv[++i];
        } else if (arg == "--com" && hasValue) {
            com = std::atoi(argv[++i]);
            if (com < 1) return usage("--com needs a number from 1");
        } else if (arg == "--fault" && hasValue) {
            const auto it = kFaults.find(argv[++i]);
            if (it == kFaults.end()) return usage("unknown fault");
            fault = it->second;
        } else if (arg == "--replay" && hasValue) {
            try {
                config.replay =
                    std::make_shared<qr::sim::ReplayScript>(qr::readWholeFile(argv[++i]));
            } catch (const std::exception& e) {
                return usage((std::string("cannot replay ") + argv[i] + ": " + e.what()).c_str());
            }
            config.note = [](const std::string& text) { std::cerr << "qvdsim: " << text << "\n"; };
        } else if (arg == "--no-pacing") {
            config.pacing = false;
        } else if (arg == "--help" || arg == "-h") {
            return help();
        } else {
            return usage(("unknown argument " + arg).c_str());
        }
    }

    // Ends on SIGINT/SIGTERM (taken through sigwait) or at the end of standard input.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (config.replay && fault != Fault::None)
        return usage("--replay plays the trace's faults; --fault does not go with it");
    qr::sim::LoggerSimulator simulator(config);
    if (emptyMemory) simulator.setMemory({});  // an empty file: a logger without tracks
    simulator.setFault(fault);
    simulator.start();
    simulator.registerAs(settingsPath, com);
    std::cout << simulator.devicePath() << std::endl;

    std::thread input([&] {
        char buf[256];
        while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
        }
        ::kill(::getpid(), SIGTERM);
    });
    input.detach();
    int received = 0;
    sigwait(&stopSignals, &received);
    simulator.stop();
    return 0;
}
