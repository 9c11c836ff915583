// verify FILE...: the G-record check of signed .igc files.
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/VerifyTally.h"
#include "common/Errors.h"
#include "common/WholeFile.h"
#include "igc/GRecordCheck.h"

namespace qr::cli {

namespace {

constexpr const char* kLoggerSignedText =
    "G-Record des Loggers, mit dem Schlüssel dieses Programms nicht prüfbar";

int runVerify(CliContext& context, const CommandArgs& parsed) {
    if (parsed.positional.empty()) throw UsageError("'verify' braucht mindestens eine Datei");
    int status = kDone;
    VerifyTally tally;
    for (const std::string& path : parsed.positional) {
        std::string bytes;
        try {
            bytes = readWholeFile(path, kIgcFileLimit);
        } catch (const EInOutError& e) {
            context.out() << path << ": Validation check failed: cannot read: " << e.what() << '\n';
            ++tally.failed;
            status = kFileFailed;
            continue;
        }
        const vali::CheckResult result = vali::CheckGRecord(bytes);
        if (result.passed) {
            context.out() << path << ": Validation check passed, data indicated as correct\n";
            ++tally.passed;
        } else if (result.loggerSigned) {
            context.out() << path << ": " << kLoggerSignedText << '\n';
            ++tally.loggerSigned;
        } else {
            context.out() << path << ": Validation check failed: " << result.reason << '\n';
            ++tally.failed;
            if (status == kDone) status = kRefused;
        }
    }
    context.out() << std::flush;
    context.note(tally.summary());
    return status;
}

}  // namespace

Command verifyCommand() {
    return {"verify",
            "verify DATEI...",
            "den G-Record signierter IGC-Dateien prüfen",
            "Prüft den G-Record jeder DATEI mit dem öffentlichen Schlüssel des Programms, wie\n"
            "qvd-vali, und gibt je Datei eine Zeile aus:\n"
            "  DATEI: Validation check passed, data indicated as correct\n"
            "  DATEI: " +
                std::string(kLoggerSignedText) +
                "\n"
                "  DATEI: Validation check failed: GRUND\n"
                "Die zweite Zeile steht bei einem Flug, der den G-Record des Loggers trägt und\n"
                "keinen des Programms (so schreibt \"save\" ihn): diese Prüfung kann ihn weder\n"
                "bestätigen noch verwerfen, und er zählt nicht als Fehler. Zum Schluss\n"
                "nennt eine Zeile auf der Standardfehlerausgabe, wie viele Dateien bestanden,\n"
                "den G-Record des Loggers tragen und nicht bestanden.\n"
                "\n"
                "Exit-Status: 0, wenn keine Datei die Prüfung nicht besteht (jede bestanden oder\n"
                "mit dem G-Record des Loggers); 2, wenn eine sie nicht besteht; 3, wenn eine\n"
                "nicht gelesen werden kann.\n",
            {},
            runVerify,
            Completion::File};
}

}  // namespace qr::cli
