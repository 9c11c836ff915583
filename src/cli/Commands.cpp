#include "cli/Commands.h"

#include <ostream>

#include "cli/CliErrors.h"

namespace qr::cli {

const std::vector<Command>& commandTable() {
    static const std::vector<Command> table = {
        portsCommand(),    statusCommand(),  onCommand(),    offCommand(),        deleteCommand(),
        downloadCommand(), flightsCommand(), saveCommand(),  scoreCommand(),      settingsCommand(),
        verifyCommand(),   logCommand(),     watchCommand(), completionCommand(),
    };
    return table;
}

std::string commandHelp(const Command& command, const std::string& path) {
    return "Aufruf: quendarix-cli [OPTIONEN] " + path + command.synopsis + "\n\n" + command.help;
}

int runCommand(const Command& command, CliContext& context, const std::vector<std::string>& args,
               const std::string& path) {
    if (!command.subcommands.empty()) {
        if (args.empty() || args.front() == "--help" || args.front() == "-h") {
            context.out() << commandHelp(command, path);
            return kDone;
        }
        for (const Command& sub : command.subcommands)
            if (sub.name == args.front())
                return runCommand(sub, context, {args.begin() + 1, args.end()},
                                  path + command.name + " ");
        throw UsageError("Unbekannter Unterbefehl für '" + path + command.name +
                         "': " + args.front());
    }
    const CommandArgs parsed = parseCommandArgs(path + command.name, args, command.options);
    if (parsed.help) {
        context.out() << commandHelp(command, path);
        return kDone;
    }
    return command.run(context, parsed);
}

std::string programHelp() {
    std::string text =
        "Aufruf: quendarix-cli [OPTIONEN] BEFEHL [ARGUMENTE]\n"
        "\n"
        "Der Weg vom Quendarix zur signierten IGC-Datei ohne Fenster.\n"
        "\n"
        "Optionen (vor dem Befehl):\n"
        "  --config DATEI  die Einstellungsdatei (sonst die des Programms)\n"
        "  --logbook DATEI das Flugbuch (sonst das des Programms)\n"
        "  --port P        COM-Nummer (COM3, 3) oder Gerätepfad (/dev/ttyUSB0)\n"
        "  --speed BPS     Download-Geschwindigkeit: 4800 9600 19200 38400 57600 115200\n"
        "  --trace DATEI   jedes Byte der Leitung mit Zeit an DATEI anhängen\n"
        "                  (wie QR_TRACE_SERIAL=DATEI)\n"
        "  -q, --quiet     kein Fortschritt\n"
        "  --help          diese Hilfe; nach einem Befehl die Hilfe des Befehls\n"
        "  --version       die Version\n"
        "\n"
        "Befehle:\n";
    for (const Command& c : commandTable()) {
        std::string line = "  " + c.name;
        line += std::string(line.size() < 12 ? 12 - line.size() : 1, ' ');
        text += line + c.summary + "\n";
    }
    text +=
        "\n"
        "Ergebnisse stehen auf der Standardausgabe, jede Tabelle mit einer Kopfzeile. Ist sie\n"
        "kein Terminal, sind die Felder durch Tabulatoren getrennt und für Programme\n"
        "geschrieben: Zahlen mit Dezimalpunkt, ohne Tausenderpunkt und ohne Einheit (die\n"
        "steht im Kopf), Dauer in Sekunden, Datum und Zeit nach ISO 8601, Kennungen statt\n"
        "deutscher Namen. Hinweise und Fortschritt stehen auf der Standardfehlerausgabe.\n"
        "\n"
        "Exit-Status: 0 erledigt; 1 Quendarix oder Port versagt; 2 Aufruf oder Werte\n"
        "abgelehnt; 3 eine Datei konnte nicht geschrieben oder gelesen werden.\n";
    return text;
}

std::string helpCommandFor(const std::vector<std::string>& args) {
    try {
        const std::string command = parseGlobalOptions(args).command;
        for (const Command& c : commandTable())
            if (c.name == command) return "quendarix-cli " + command + " --help";
    } catch (const UsageError&) {
        // The options before the command are wrong: the program's help tells them.
    }
    return "quendarix-cli --help";
}

}  // namespace qr::cli
