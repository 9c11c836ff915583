// download: the logger's track memory as "Logger Tracks lesen" fetches it, judged by the size
// the status announced, kept in the archive under a name that says what it is, and listed.
#include <unistd.h>

#include <QSocketNotifier>
#include <optional>
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/DownloadSource.h"
#include "cli/LoggerLink.h"
#include "cli/RoundSteps.h"
#include "cli/Signals.h"
#include "common/CompleteFile.h"
#include "common/Errors.h"
#include "logger/DownloadArchive.h"
#include "logger/ExchangeAnswers.h"
#include "logger/TrackSplit.h"
#include "session/DownloadKeep.h"

namespace qr::cli {

namespace {

const char* const kDownloadCut = "Übertragung unterbrochen, unvollständige Tracks verworfen!!!";

// A signal noted during the download ends the session's wait or collection at once.
class SignalWatch {
public:
    explicit SignalWatch(ExchangeSession& session) {
        if (signalNoticeFd() < 0) return;
        notifier_.emplace(signalNoticeFd(), QSocketNotifier::Read);
        QObject::connect(&*notifier_, &QSocketNotifier::activated, [&session] {
            char byte = 0;
            while (::read(signalNoticeFd(), &byte, 1) > 0) {
            }
            session.interrupt();
        });
    }

private:
    std::optional<QSocketNotifier> notifier_;
};

// The answer as the logger sent it, also into a file of the user's choice (never replacing
// one).
void writeRawCopy(const std::string& path, const std::string& bytes) {
    TemporaryFile temp(folderOf(path) + "." + path.substr(folderOf(path).size()) + ".");
    temp.handle().write(bytes);
    if (!temp.commit(
            [&](int attempt) { return attempt == 0 ? std::optional(path) : std::nullopt; }))
        throw EInOutError(5, path + ": Datei existiert bereits");
}

}  // namespace

MemoryDownload downloadMemory(CliContext& context, const std::optional<std::string>& rawPath,
                              bool printFlights) {
    std::optional<InterruptibleScope> interruptible(std::in_place);
    LoggerLink link(context);
    const SignalWatch watch(link.session);
    link.session.setSpeedIndex(speedChoice(context));
    // The status says how much the memory holds: the progress has a total, and an answer
    // that stops short is known as one.
    link.observer.printLines(false);
    link.runChecked(LoggerCommand::Status);
    if (const int signal = notedSignal()) {
        context.note("Abgebrochen durch " + signalName(signal) + ", nichts empfangen.");
        return {exitStatusFor(signal), std::nullopt};
    }

    link.observer.showProgress(true);
    AnswerOutcome outcome;
    try {
        outcome = link.run(LoggerCommand::Download);
    } catch (...) {
        link.observer.endProgress(false);
        throw;
    }
    const Exchange& exchange = link.session.exchange();
    const std::string& raw = link.session.rawAnswer();
    const bool evaluated = outcome.end == AnswerOutcome::End::Evaluated;
    const std::optional<DownloadShortfall> shortfall =
        evaluated ? downloadShortfall(raw.size(), exchange.dataflashUsed()) : std::nullopt;
    const bool cut = !evaluated || shortfall.has_value();
    link.observer.endProgress(!cut);
    if (raw.empty() && !outcome.interrupted) throw LoggerError(kNoAnswer);

    TrackList tracks;
    if (evaluated) {
        tracks = splitTracks(exchange.lineBuffer().lines(),
                             static_cast<std::size_t>(exchange.lineBuffer().count()),
                             BadFixes::LeaveOut);
        for (const std::string& note : leftOutNotes(tracks)) context.note(note);
    }
    const std::string folder = context.archiveFolder();
    std::optional<std::string> kept;
    std::string keepError;
    if (!raw.empty()) {
        try {
            // A download without a track is kept as failed: it never becomes the newest.
            const KeptDownload keptDownload = keepInArchive(
                folder, raw, {evaluated, shortfall.has_value(), !tracks.entries.empty()},
                EmptyDownload::KeepAsFailed);
            kept = keptDownload.path;
            context.note("Download gespeichert: " + *kept);
            if (keptDownload.complete()) BookEntries(context).addDownload(raw, *kept);
        } catch (const EInOutError& e) {
            keepError = "Download nicht gespeichert in " + folder + ": " + e.what();
        }
    }

    // From here on a signal ends the program at once (the flight list may take a while).
    interruptible.reset();
    if (const int signal = notedSignal()) {
        link.session.close();
        context.note("Abgebrochen durch " + signalName(signal) + ": " +
                     (kept          ? std::to_string(raw.size()) + " Bytes behalten in " + *kept
                      : raw.empty() ? "nichts empfangen."
                                    : "nichts behalten."));
        if (!keepError.empty()) context.note(keepError);
        return {exitStatusFor(signal), std::nullopt};
    }
    if (!keepError.empty()) {
        if (cut) context.note(shortfall ? shortfallText(*shortfall) : kDownloadCut);
        if (rawPath) {
            writeRawCopy(*rawPath, raw);
            context.note("Die empfangenen Bytes stehen in " + *rawPath);
        }
        throw EInOutError(0, keepError + " (nichts von diesem Download ist im Archiv)");
    }
    if (outcome.end == AnswerOutcome::End::Discarded)
        throw LoggerError(std::string(kDownloadCut) + "\n" + linkLostText(link.port, true));
    if (rawPath) writeRawCopy(*rawPath, raw);
    if (tracks.entries.empty())
        throw LoggerError("Der Download enthält keine Tracks (" +
                          std::to_string(exchange.lineBuffer().count()) + " Zeilen" +
                          (shortfall ? "; " + shortfallText(*shortfall) : std::string()) + ")");
    if (shortfall)
        throw LoggerError(shortfallText(*shortfall) + ". Behalten als " + *kept +
                          "; daraus wird nur mit 'save --from' gespeichert.");
    if (printFlights)
        context.out() << flightListText(exchange.lineBuffer().lines(), tracks,
                                        context.outIsTerminal());
    if (tracks.error) {
        context.note(tracks.error->what());
        return {kFileFailed, kept};
    }
    return {kDone, kept};
}

namespace {

int runDownload(CliContext& context, const CommandArgs& parsed) {
    if (!parsed.positional.empty())
        throw UsageError("Unerwartetes Argument für 'download': " + parsed.positional.front());
    return downloadMemory(context, parsed.value("--raw"), true).status;
}

}  // namespace

Command downloadCommand() {
    return {"download",
            "download [--raw DATEI]",
            "den Speicher des Quendarix lesen",
            "Liest den Track-Speicher des Quendarix wie \"Logger Tracks lesen\": mit der\n"
            "Geschwindigkeit von --speed (sonst der des Fensters), Fortschritt auf der\n"
            "Standardfehlerausgabe. Zuerst wird der Status gelesen: er sagt, wie viel der\n"
            "Speicher hält (DATAFLASH USED). Jeder Download wird roh im Archiv\n"
            "~/.local/share/QuendarixReader/downloads/ behalten: vollständig als ….qvd, einer\n"
            "ohne Tracks als ….failed.qvd, ein abgebrochener oder einer, der kürzer ist als\n"
            "angekündigt, als ….cut.qvd (Exit-Status 1; flights und save lesen ihn nur mit\n"
            "--from). Kann er nicht behalten werden, ist der Exit-Status 3. SIGINT, SIGTERM\n"
            "oder SIGHUP beenden den Download: was kam, wird als ….cut.qvd behalten\n"
            "(Exit-Status 130, 143, 129). Am Ende erscheint die Flugliste.\n"
            "Die Flüge eines vollständigen Downloads kommen ins Flugbuch (siehe log); kann es\n"
            "nicht geöffnet oder geschrieben werden, ist das eine Warnung: Download und\n"
            "Exit-Status bleiben, wie sie sind ('log rebuild' trägt die Flüge nach).\n"
            "\n"
            "  --raw DATEI  die empfangenen Bytes zusätzlich in DATEI (nie überschrieben)\n",
            {{"--raw", "DATEI", "die empfangenen Bytes zusätzlich in DATEI", Completion::File}},
            runDownload};
}

}  // namespace qr::cli
