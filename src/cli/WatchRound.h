#pragma once
// One round of watch: what `download` and then `save --all` do, after the logger appeared.
#include <optional>
#include <string>

#include "cli/CliContext.h"
#include "cli/Options.h"

namespace qr::cli {

struct [[nodiscard]] RoundOutcome {
    int status = 0;   // the exit status of the round, as download and save end
    int written = 0;  // flights saved now
    int alreadySaved = 0;
    std::string failure;  // why the round failed; "" when it did not

    // "3 neue Flüge gespeichert, 1 schon vorhanden", or the failure.
    std::string summary() const;
};

// Downloads the memory at the chosen speed (kept in the archive, its flights into the flight
// book) and saves every flight not yet saved, with the header values of the settings or of
// saveArgs (save's --out and header value options), as save --all does. A logger that gives no
// answer gets the on sentence once, when onSent is still false, and is asked again. Never deletes
// anything on the logger. Failures come back in the outcome, not as exceptions (a signal: status
// 128 + its number).
RoundOutcome watchRound(CliContext& context, const CommandArgs& saveArgs, bool& onSent);

}  // namespace qr::cli
