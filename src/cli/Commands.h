#pragma once
// The commands of the command line, in the order the help lists them.
#include <functional>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "cli/Options.h"

namespace qr::cli {

// A command, or a subcommand of one ("log import"). Its options are read by the dispatcher
// (runCommand), which also answers --help; the help, the man page's test and the shell's
// completion read them from here.
struct Command {
    std::string name;
    std::string synopsis;  // "save (--all | N...) [--from FILE] ..."
    std::string summary;   // one line for the program's help
    std::string help;      // the command's --help, after its synopsis
    std::vector<OptionSpec> options;
    std::function<int(CliContext&, const CommandArgs&)> run;
    Completion operands = Completion::None;  // what its other words are
    std::vector<Command> subcommands = {};   // chosen by the first word, when there are any
};

const std::vector<Command>& commandTable();

// Runs a command with the words after its name: reads its options (or picks the subcommand),
// answers --help, then runs it. `path` is what precedes the synopsis in the help ("log ").
// Throws UsageError for words the command does not know.
[[nodiscard]] int runCommand(const Command& command, CliContext& context,
                             const std::vector<std::string>& args, const std::string& path = "");

// Each command's entry, defined beside its code.
Command portsCommand();
Command statusCommand();
Command onCommand();
Command offCommand();
Command deleteCommand();
Command downloadCommand();
Command flightsCommand();
Command saveCommand();
Command scoreCommand();
Command settingsCommand();
Command verifyCommand();
Command logCommand();
Command watchCommand();
Command completionCommand();

// "Aufruf: quendarix-cli [OPTIONEN] <path><synopsis>" and the help text.
std::string commandHelp(const Command& command, const std::string& path = "");
std::string programHelp();

// Where a wrong command line finds help: "quendarix-cli save --help" when the arguments name
// a command, otherwise "quendarix-cli --help".
std::string helpCommandFor(const std::vector<std::string>& args);

}  // namespace qr::cli
