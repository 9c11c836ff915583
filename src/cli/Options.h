#pragma once
// The command line: options before the command, then the command and its own arguments.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qr::cli {

struct GlobalOptions {
    std::optional<std::string> config;  // --config FILE
    std::optional<std::string> port;    // --port P, as given
    std::optional<int> speedIndex;      // --speed BPS, as the index of the speed table
    std::optional<std::string> trace;   // --trace FILE: the serial line's trace
    bool quiet = false;                 // -q, --quiet
    bool help = false;                  // --help before any command
    bool version = false;               // --version
    std::string command;                // "" when none is given
    std::vector<std::string> args;      // what follows the command

    std::optional<std::string> logbook;  // --logbook FILE
};

// The download speeds by index, as the logger's download sentence numbers them.
inline constexpr int kSpeeds[] = {4800, 9600, 19200, 38400, 57600, 115200};

// The index of a speed text ("57600"), or nullopt for any other text.
[[nodiscard]] std::optional<int> speedIndexOf(std::string_view bps);

// What a word after an option or a command is, for the shell's completion.
enum class Completion { None, File, Folder, Port, Speed };

// An option as the command line knows it: its name, the name of its value ("" for a flag), a
// line that tells what it does, and how a shell completes its value.
struct OptionSpec {
    std::string name;      // "--out"
    std::string argument;  // "ORDNER"; "" when the option takes no value
    std::string help;      // "der Ordner der Dateien"
    Completion completion = Completion::None;
    std::string shortName = {};  // "-q", or ""

    bool takesValue() const { return !argument.empty(); }
};

// The options before the command, in the order the help lists them.
const std::vector<OptionSpec>& globalOptionTable();

// Reads the options up to the command. "--name=value" and "--name value" both work; in the
// second form a command's name is no value (the value was forgotten), "--name=value" takes
// any. Throws UsageError for an unknown option, a missing or bad value.
GlobalOptions parseGlobalOptions(const std::vector<std::string>& args,
                                 const std::set<std::string>& commandNames = {});

// A command's own arguments.
struct CommandArgs {
    std::map<std::string, std::string> values;  // "--out" -> "DIR"
    std::set<std::string> flags;                // "--all"
    std::vector<std::string> positional;
    bool help = false;

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    [[nodiscard]] std::optional<std::string> value(const std::string& name) const;
};

// Reads a command's arguments against the options it knows (those with an argument take a
// value); "--help" is known to every command, "--" ends the options.
// Throws UsageError naming the command for anything else.
CommandArgs parseCommandArgs(const std::string& command, const std::vector<std::string>& args,
                             const std::vector<OptionSpec>& options);

}  // namespace qr::cli
