#include "cli/Options.h"

#include <algorithm>

#include "cli/CliErrors.h"

namespace qr::cli {

namespace {

// Splits "--name=value"; the value is nullopt without '='.
std::pair<std::string, std::optional<std::string>> splitOption(const std::string& arg) {
    const std::size_t eq = arg.find('=');
    if (arg.rfind("--", 0) != 0 || eq == std::string::npos) return {arg, std::nullopt};
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

std::string takeValue(const std::string& name, std::optional<std::string> inline_,
                      const std::vector<std::string>& args, std::size_t& i,
                      const std::set<std::string>& commandNames = {}) {
    if (inline_) return *inline_;
    if (i + 1 >= args.size()) throw UsageError("Option " + name + " braucht einen Wert");
    if (commandNames.count(args[i + 1]))
        throw UsageError("Option " + name + " braucht einen Wert vor dem Befehl '" + args[i + 1] +
                         "' (" + name + "=" + args[i + 1] + ", wenn das der Wert ist)");
    return args[++i];
}

}  // namespace

std::optional<int> speedIndexOf(std::string_view bps) {
    for (int i = 0; i < static_cast<int>(std::size(kSpeeds)); ++i)
        if (bps == std::to_string(kSpeeds[i])) return i;
    return std::nullopt;
}

const std::vector<OptionSpec>& globalOptionTable() {
    static const std::vector<OptionSpec> table = {
        {"--config", "DATEI", "die Einstellungsdatei", Completion::File},
        {"--logbook", "DATEI", "das Flugbuch", Completion::File},
        {"--port", "P", "COM-Nummer oder Gerätepfad", Completion::Port},
        {"--speed", "BPS", "Download-Geschwindigkeit", Completion::Speed},
        {"--trace", "DATEI", "jedes Byte der Leitung an DATEI anhängen", Completion::File},
        {"--quiet", "", "kein Fortschritt", Completion::None, "-q"},
        {"--help", "", "die Hilfe", Completion::None, "-h"},
        {"--version", "", "die Version"},
    };
    return table;
}

GlobalOptions parseGlobalOptions(const std::vector<std::string>& args,
                                 const std::set<std::string>& commandNames) {
    GlobalOptions options;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const auto [given, inlineValue] = splitOption(args[i]);
        if (given.empty() || given.front() != '-') break;
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& o : globalOptionTable())
            if (given == o.name || (!o.shortName.empty() && given == o.shortName)) spec = &o;
        if (!spec) throw UsageError("Unbekannte Option: " + given);
        const std::string& name = spec->name;
        if (!spec->takesValue()) {
            if (inlineValue) throw UsageError("Option " + given + " nimmt keinen Wert");
            if (name == "--quiet") options.quiet = true;
            if (name == "--help") options.help = true;
            if (name == "--version") options.version = true;
            continue;
        }
        const std::string value = takeValue(given, inlineValue, args, i, commandNames);
        if (name == "--config") {
            options.config = value;
        } else if (name == "--logbook") {
            options.logbook = value;
        } else if (name == "--trace") {
            options.trace = value;
        } else if (name == "--port") {
            options.port = value;
        } else if (name == "--speed") {
            options.speedIndex = speedIndexOf(value);
            if (!options.speedIndex)
                throw UsageError("Ungültige Geschwindigkeit '" + value +
                                 "' (erlaubt: 4800 9600 19200 38400 57600 115200)");
        }
    }
    if (i < args.size()) {
        options.command = args[i];
        options.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    }
    return options;
}

std::optional<std::string> CommandArgs::value(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

CommandArgs parseCommandArgs(const std::string& command, const std::vector<std::string>& args,
                             const std::vector<OptionSpec>& options) {
    CommandArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg.front() != '-' || arg == "-") {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const auto [name, inlineValue] = splitOption(arg);
        const auto spec =
            std::find_if(options.begin(), options.end(),
                         [&, &wanted = name](const OptionSpec& o) { return o.name == wanted; });
        if (name == "--help" || name == "-h") {
            parsed.help = true;
        } else if (spec != options.end() && spec->takesValue()) {
            parsed.values[name] = takeValue(name, inlineValue, args, i);
        } else if (spec != options.end() && !inlineValue) {
            parsed.flags.insert(name);
        } else {
            throw UsageError("Unbekannte Option für '" + command + "': " + arg);
        }
    }
    return parsed;
}

}  // namespace qr::cli
