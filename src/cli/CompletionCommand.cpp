// completion bash|zsh: a completion script for the shell, made from the command table, so
// that it knows every command, subcommand and option the program knows.
#include <ostream>

#include "cli/CliErrors.h"
#include "cli/Commands.h"

namespace qr::cli {

namespace {

std::string kindName(Completion completion) {
    switch (completion) {
        case Completion::File:
            return "file";
        case Completion::Folder:
            return "folder";
        case Completion::Port:
            return "port";
        case Completion::Speed:
            return "speed";
        case Completion::None:
            break;
    }
    return "word";
}

// "--all --from=file --out=folder --pilot=word": a flag by its name, an option with a value
// by its name and what the value is.
std::string optionWords(const std::vector<OptionSpec>& options) {
    std::string words;
    for (const OptionSpec& o : options) {
        for (const std::string& name : {o.shortName, o.name}) {
            if (name.empty()) continue;
            words += (words.empty() ? "" : " ") + name;
            if (o.takesValue()) words += "=" + kindName(o.completion);
        }
    }
    return words;
}

std::string names(const std::vector<Command>& commands) {
    std::string words;
    for (const Command& c : commands) words += (words.empty() ? "" : " ") + c.name;
    return words;
}

// The shell functions both scripts share (they run in bash and in zsh alike): what each place
// of the command line offers, as "case" tables.
std::string tables() {
    std::string options = "        '') echo '" + optionWords(globalOptionTable()) + "' ;;\n";
    std::string subcommands;
    std::string operands;
    std::string speeds;
    for (const int speed : kSpeeds) speeds += (speeds.empty() ? "" : " ") + std::to_string(speed);
    auto add = [&](const std::string& context, const Command& c) {
        options += "        '" + context + "') echo '" + optionWords(c.options) + "' ;;\n";
        if (c.operands != Completion::None)
            operands += "        '" + context + "') echo " + kindName(c.operands) + " ;;\n";
    };
    for (const Command& c : commandTable()) {
        add(c.name, c);
        if (!c.subcommands.empty())
            subcommands += "        '" + c.name + "') echo '" + names(c.subcommands) + "' ;;\n";
        for (const Command& sub : c.subcommands) add(c.name + " " + sub.name, sub);
    }
    return "_quendarix_cli_commands() { echo '" + names(commandTable()) +
           "'; }\n"
           "\n"
           "# The subcommands of a command, if it has any.\n"
           "_quendarix_cli_subcommands() {\n"
           "    case \"$1\" in\n" +
           subcommands +
           "    esac\n"
           "}\n"
           "\n"
           "# The options of a command ('' for those before the command): a flag by its name,\n"
           "# an option with a value as NAME=KIND (file, folder, port, speed or word).\n"
           "_quendarix_cli_options() {\n"
           "    case \"$1\" in\n" +
           options +
           "    esac\n"
           "}\n"
           "\n"
           "# What a command's other words are (file), if the shell can offer them.\n"
           "_quendarix_cli_operands() {\n"
           "    case \"$1\" in\n" +
           operands +
           "    esac\n"
           "}\n"
           "\n"
           "_quendarix_cli_speeds() { echo '" +
           speeds +
           "'; }\n"
           "\n"
           "# The ports the program lists: device paths, their by-id links and COM numbers.\n"
           "_quendarix_cli_ports() {\n"
           "    quendarix-cli ports 2>/dev/null | awk -F '\\t' 'NR > 1 {\n"
           "        print $1; if ($2 != \"\") print $2\n"
           "        n = split($6, com, /[ ,]+/); for (i = 1; i <= n; i++) if (com[i] != \"\") "
           "print com[i] }'\n"
           "}\n"
           "\n"
           "# The kind of value an option takes in a context, or nothing for a flag.\n"
           "_quendarix_cli_value_kind() {\n"
           "    local spec\n"
           "    for spec in $(_quendarix_cli_options \"$1\"); do\n"
           "        case \"$spec\" in \"$2\"=*) echo \"${spec#*=}\"; return ;; esac\n"
           "    done\n"
           "}\n"
           "\n"
           "# Reads the words before the one completed (given as arguments): prints the context\n"
           "# ('' before the command, 'log' or 'log import' after), then the kind of value the\n"
           "# last option still waits for, one per line.\n"
           "_quendarix_cli_context() {\n"
           "    local context='' waiting='' word\n"
           "    for word in \"$@\"; do\n"
           "        if [ \"$word\" = '=' ]; then continue; fi\n"
           "        if [ -n \"$waiting\" ]; then waiting=''; continue; fi\n"
           "        case \"$word\" in\n"
           "            --*=*) continue ;;\n"
           "            -*) waiting=$(_quendarix_cli_value_kind \"$context\" \"$word\"); continue "
           ";;\n"
           "        esac\n"
           "        if [ -z \"$context\" ]; then\n"
           "            context=$word\n"
           "        elif [ \"${context#* }\" = \"$context\" ] &&\n"
           "             [ -n \"$(_quendarix_cli_subcommands \"$context\")\" ]; then\n"
           "            context=\"$context $word\"\n"
           "        fi\n"
           "    done\n"
           "    printf '%s\\n%s\\n' \"$context\" \"$waiting\"\n"
           "}\n"
           "\n"
           "# The words to offer for the word CUR in CONTEXT: 'file' or 'folder' when the shell's\n"
           "# own file completion is to be used, else the words, one per line.\n"
           "_quendarix_cli_offer() {\n"
           "    local context=$1 waiting=$2 cur=$3 spec\n"
           "    case \"$waiting\" in\n"
           "        file|folder) echo \"$waiting\"; return ;;\n"
           "        port) _quendarix_cli_ports; return ;;\n"
           "        speed) _quendarix_cli_speeds | tr ' ' '\\n'; return ;;\n"
           "        word) return ;;\n"
           "    esac\n"
           "    case \"$cur\" in\n"
           "        -*)\n"
           "            for spec in $(_quendarix_cli_options \"$context\") ${context:+--help}; do\n"
           "                echo \"${spec%%=*}\"\n"
           "            done\n"
           "            return ;;\n"
           "    esac\n"
           "    if [ -z \"$context\" ]; then _quendarix_cli_commands | tr ' ' '\\n'; return; fi\n"
           "    local subcommands\n"
           "    subcommands=$(_quendarix_cli_subcommands \"$context\")\n"
           "    if [ -n \"$subcommands\" ]; then echo \"$subcommands\" | tr ' ' '\\n'; return; fi\n"
           "    _quendarix_cli_operands \"$context\"\n"
           "}\n";
}

std::string bashScript() {
    return "# bash completion for quendarix-cli, written by 'quendarix-cli completion bash'.\n"
           "\n" +
           tables() +
           "\n"
           "_quendarix_cli() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} found context waiting offer\n"
           "    local before=(\"${COMP_WORDS[@]:1:COMP_CWORD-1}\")\n"
           "    if [ \"$cur\" = '=' ]; then cur=''; fi\n"
           "    found=$(_quendarix_cli_context \"${before[@]}\")\n"
           "    context=${found%$'\\n'*}\n"
           "    waiting=${found##*$'\\n'}\n"
           "    offer=$(_quendarix_cli_offer \"$context\" \"$waiting\" \"$cur\")\n"
           "    case \"$offer\" in\n"
           "        file) compopt -o filenames 2>/dev/null\n"
           "              mapfile -t COMPREPLY < <(compgen -f -- \"$cur\") ;;\n"
           "        folder) compopt -o filenames 2>/dev/null\n"
           "                mapfile -t COMPREPLY < <(compgen -d -- \"$cur\") ;;\n"
           "        *) mapfile -t COMPREPLY < <(compgen -W \"$offer\" -- \"$cur\") ;;\n"
           "    esac\n"
           "}\n"
           "complete -F _quendarix_cli quendarix-cli\n";
}

std::string zshScript() {
    return "#compdef quendarix-cli\n"
           "# zsh completion for quendarix-cli, written by 'quendarix-cli completion zsh'.\n"
           "\n" +
           tables() +
           "\n"
           "_quendarix_cli() {\n"
           "    local cur=${words[CURRENT]} found context waiting offer\n"
           "    found=$(_quendarix_cli_context \"${(@)words[2,CURRENT-1]}\")\n"
           "    context=${found%$'\\n'*}\n"
           "    waiting=${found##*$'\\n'}\n"
           "    offer=$(_quendarix_cli_offer \"$context\" \"$waiting\" \"$cur\")\n"
           "    case \"$offer\" in\n"
           "        file) _files ;;\n"
           "        folder) _files -/ ;;\n"
           "        *) compadd -- ${(f)offer} ;;\n"
           "    esac\n"
           "}\n"
           "\n"
           "_quendarix_cli \"$@\"\n";
}

int runCompletion(CliContext& context, const CommandArgs& parsed) {
    if (parsed.positional == std::vector<std::string>{"bash"}) {
        context.out() << bashScript();
    } else if (parsed.positional == std::vector<std::string>{"zsh"}) {
        context.out() << zshScript();
    } else {
        throw UsageError("Aufruf: completion bash|zsh");
    }
    return kDone;
}

}  // namespace

Command completionCommand() {
    return {"completion",
            "completion bash|zsh",
            "die Ergänzung für bash oder zsh ausgeben",
            "Schreibt ein Skript auf die Standardausgabe, mit dem bash oder zsh Befehle,\n"
            "Unterbefehle, Optionen, Dateien und Ports von quendarix-cli ergänzen (Tab). Das\n"
            "Paket installiert beide; von Hand für bash:\n"
            "  source <(quendarix-cli completion bash)\n",
            {},
            runCompletion};
}

}  // namespace qr::cli
