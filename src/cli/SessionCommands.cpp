// status, on, off and delete: the logger's commands over the exchange session, the same
// road as the window's buttons, each ending in failure unless the logger's answer says it
// was done.
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/LoggerLink.h"

namespace qr::cli {

namespace {

int simpleCommand(CliContext& context, const CommandArgs& parsed, const char* name,
                  LoggerCommand which, const char* saying, bool needsYes) {
    if (!parsed.positional.empty())
        throw UsageError("Unerwartetes Argument für '" + std::string(name) +
                         "': " + parsed.positional.front());
    if (needsYes && !parsed.has("--yes"))
        throw RefusedError(
            "Löschen nur mit --yes: es löscht alle Tracks im Quendarix (das Fenster fragt "
            "nach; ein Skript muss es ausdrücklich sagen)");
    if (saying) context.note(saying);
    LoggerLink link(context);
    link.runChecked(which);
    return kDone;
}

int runStatus(CliContext& c, const CommandArgs& a) {
    return simpleCommand(c, a, "status", LoggerCommand::Status, nullptr, false);
}
int runOn(CliContext& c, const CommandArgs& a) {
    return simpleCommand(c, a, "on", LoggerCommand::On, "Schalte Quendarix ein / Reset", false);
}
int runOff(CliContext& c, const CommandArgs& a) {
    return simpleCommand(c, a, "off", LoggerCommand::Off, "Schalte Quendarix aus", false);
}
int runDelete(CliContext& c, const CommandArgs& a) {
    return simpleCommand(c, a, "delete", LoggerCommand::Delete, nullptr, true);
}

}  // namespace

Command statusCommand() {
    return {"status",
            "status",
            "den Status des Quendarix lesen",
            "Liest den Status des Quendarix (wie \"Logger Status lesen\") und schreibt seine\n"
            "Zeilen auf die Standardausgabe. Fehlt darin die Zeile mit DATAFLASH USED oder mit\n"
            "GLIDERID, ist der Exit-Status 1.\n",
            {},
            runStatus};
}

Command onCommand() {
    return {"on",
            "on",
            "den Quendarix einschalten",
            "Schaltet den Quendarix ein (Reset). Ohne seine Bestätigung $PQVD,ON,OK ist der\n"
            "Exit-Status 1.\n",
            {},
            runOn};
}

Command offCommand() {
    return {"off",
            "off",
            "den Quendarix ausschalten",
            "Schaltet den Quendarix aus. Ohne seine Bestätigung $PQVD,OFF,OK ist der\n"
            "Exit-Status 1.\n",
            {},
            runOff};
}

Command deleteCommand() {
    return {"delete",
            "delete --yes",
            "alle Tracks im Quendarix löschen",
            "Löscht alle Tracks im Quendarix. Ohne --yes wird nichts gelöscht (Exit-Status 2);\n"
            "ohne die Bestätigung $PQVD,DEL,OK des Quendarix ist der Exit-Status 1.\n",
            {{"--yes", "", "wirklich alle Tracks löschen"}},
            runDelete};
}

}  // namespace qr::cli
