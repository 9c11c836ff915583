#include "cli/WatchRound.h"

#include "cli/CliErrors.h"
#include "cli/LoggerLink.h"
#include "cli/RoundSteps.h"
#include "common/Errors.h"
#include "serial/TComPort.h"
#include "settings/SettingsStore.h"

namespace qr::cli {

namespace {

// Download and save --all; throws what they throw.
RoundOutcome downloadAndSave(CliContext& context, const CommandArgs& saveArgs, bool& onSent) {
    MemoryDownload fetched;
    try {
        fetched = downloadMemory(context, std::nullopt, false);
    } catch (const LoggerError& e) {
        // A logger that is plugged in but switched off stays silent until it is switched on.
        if (onSent || e.what() != std::string(kNoAnswer)) throw;
        onSent = true;
        context.note("Keine Antwort: schalte den Quendarix ein …");
        LoggerLink(context).runChecked(LoggerCommand::On);
        fetched = downloadMemory(context, std::nullopt, false);
    }
    RoundOutcome outcome;
    outcome.status = fetched.status;
    if (!fetched.complete) {
        outcome.failure = "Download abgebrochen";
        return outcome;
    }
    const SaveHeader header = saveHeader(context.settings(), saveArgs);
    const Download download = loadDownload(context, fetched.complete);
    BookEntries book(context);
    const SaveTally tally =
        saveFlights(context, download, allTracks(download.tracks), header, book);
    outcome.written = tally.written;
    outcome.alreadySaved = tally.alreadySaved;
    return outcome;
}

}  // namespace

std::string RoundOutcome::summary() const {
    if (!failure.empty()) return "Keine Flüge gespeichert: " + failure;
    std::string text = written == 1 ? std::string("1 neuer Flug gespeichert")
                                    : std::to_string(written) + " neue Flüge gespeichert";
    return text + ", " + std::to_string(alreadySaved) + " schon vorhanden";
}

RoundOutcome watchRound(CliContext& context, const CommandArgs& saveArgs, bool& onSent) {
    RoundOutcome failed;
    try {
        return downloadAndSave(context, saveArgs, onSent);
    } catch (const UsageError& e) {
        failed = {kRefused, 0, 0, e.what()};
    } catch (const RefusedError& e) {
        failed = {kRefused, 0, 0, e.what()};
    } catch (const LoggerError& e) {
        failed = {kLoggerFailed, 0, 0, e.what()};
    } catch (const EComPortError& e) {
        failed = {kLoggerFailed, 0, 0, e.what()};
    } catch (const std::exception& e) {
        failed = {kFileFailed, 0, 0, e.what()};
    }
    return failed;
}

}  // namespace qr::cli
