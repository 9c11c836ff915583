// quendarix-cli: the road from the logger to a signed file without a window.
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <set>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/QtMessages.h"
#include "cli/Signals.h"
#include "cli/StandardOutput.h"
#include "common/Errors.h"
#include "common/FileErrors.h"
#include "igc/IgcWriterRequest.h"
#include "serial/AdapterRule.h"
#include "serial/SerialTrace.h"
#include "serial/TComPort.h"

#ifndef QR_VERSION
#define QR_VERSION "?"
#endif

namespace {

using namespace qr::cli;

std::set<std::string> commandNames() {
    std::set<std::string> names;
    for (const Command& command : commandTable()) names.insert(command.name);
    return names;
}

// The trace of the serial line: --trace, else QR_TRACE_SERIAL, else none. A file that cannot
// be opened ends the program before the logger is spoken to (exit 3).
std::shared_ptr<qr::serial::TraceFile> openTrace(const GlobalOptions& options) {
    if (options.trace) return std::make_shared<qr::serial::TraceFile>(*options.trace);
    return qr::serial::traceFileFromEnvironment();
}

int run(const std::vector<std::string>& args) {
    GlobalOptions options = parseGlobalOptions(args, commandNames());
    if (options.version) {
        std::cout << "quendarix-cli " QR_VERSION "\n";
        return kDone;
    }
    if (options.command.empty()) {
        if (options.help) {
            std::cout << programHelp();
            return kDone;
        }
        throw UsageError("Kein Befehl angegeben");
    }
    for (const Command& command : commandTable()) {
        if (command.name != options.command) continue;
        std::vector<std::string> commandArgs = options.args;
        if (options.help) commandArgs.insert(commandArgs.begin(), "--help");
        const std::shared_ptr<qr::serial::TraceFile> trace = openTrace(options);
        qr::TCustomComPort::setTraceFile(trace);
        CliContext context(std::move(options), std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1,
                           ::isatty(STDERR_FILENO) == 1);
        const int status = runCommand(command, context, commandArgs);
        if (const int failure = trace ? trace->failure() : 0)
            std::cerr << "quendarix-cli: Warnung: die Aufzeichnung der Leitung in " << trace->path()
                      << " ist unvollständig: " << qr::fileErrorText(failure) << '\n';
        return status;
    }
    throw UsageError("Unbekannter Befehl: " + options.command);
}

// Results are only results when they reached standard output: a write that failed there (a
// full disk, /dev/full) ends with the file status instead of success. A reader that went
// away (a closed pipe, "| head") ends the program by SIGPIPE, quietly, as any Unix tool.
int withStandardOutput(int status, const StandardOutput& output) {
    std::cout.flush();
    if (output.error() == 0) return status;
    std::cerr << "quendarix-cli: Die Standardausgabe konnte nicht geschrieben werden: "
              << qr::fileErrorText(output.error()) << '\n';
    return status == kDone ? kFileFailed : status;
}

int runGuarded(int argc, char** argv, const StandardOutput& output) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Drawing a barogram or a map needs fonts, so a Gui application, on no screen; all else
    // runs on Qt Core alone, also over ssh without a display.
    keepQtWarningsOffStandardError();
    std::unique_ptr<QCoreApplication> application;
    if (std::find(args.begin(), args.end(), "--barogram") != args.end() ||
        std::find(args.begin(), args.end(), "--map") != args.end()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The application set the C library to the user's locale; numbers printed and read with it
    // (scores, coordinates, rates) keep the decimal point of their documented forms.
    std::setlocale(LC_NUMERIC, "C");
    // A port the user may not open: name the command that writes a udev rule for its adapter.
    qr::setAccessAdvice(qr::installRuleAdviceForPresentDevices);
    auto fail = [](const char* text, int status) {
        std::cerr << "quendarix-cli: " << text << '\n';
        return status;
    };
    try {
        return withStandardOutput(run(args), output);
    } catch (const UsageError& e) {
        fail(e.what(), kRefused);
        std::cerr << "Hilfe: " << helpCommandFor(args) << '\n';
        return kRefused;
    } catch (const RefusedError& e) {
        return fail(e.what(), kRefused);
    } catch (const LoggerError& e) {
        return fail(e.what(), kLoggerFailed);
    } catch (const qr::EComPortError& e) {
        return fail(e.what(), kLoggerFailed);
    } catch (const qr::EInOutError& e) {
        return fail(e.what(), kFileFailed);
    } catch (const qr::EIgcWriteError& e) {
        return fail(e.what(), kFileFailed);
    } catch (const qr::ESettingsError& e) {
        return fail(e.what(), kFileFailed);
    } catch (const qr::EConvertError& e) {
        return fail(e.what(), kFileFailed);
    } catch (const std::exception& e) {
        return fail(e.what(), kFileFailed);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A parent may have left SIGPIPE ignored; then a closed pipe would be a write error.
    std::signal(SIGPIPE, SIG_DFL);
    installSignalHandlers();
    StandardOutput output(STDOUT_FILENO);
    std::cout.rdbuf(&output);
    const int status = runGuarded(argc, argv, output);
    std::cout.flush();
    std::cout.rdbuf(nullptr);  // the buffer ends with main, std::cout does not
    return status;
}
