// The man page quendarix-cli(1) against the command line itself: every command of the
// command table has its section, every option a command's parser knows is in that section,
// every option before the command is under OPTIONS, and every exit status is explained.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/LogCommand.h"

namespace qr {
namespace {

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page's sections by heading ("OPTIONS", "status", ...), from its scdoc source: a section
// runs to the next heading of either level.
std::map<std::string, std::string> sections(const std::string& page) {
    std::map<std::string, std::string> result;
    std::istringstream lines(page);
    std::string line, heading;
    while (std::getline(lines, line)) {
        if (line.starts_with("# ") || line.starts_with("## ")) {
            heading = line.substr(line.find(' ') + 1);
            result[heading];
        } else if (!heading.empty()) {
            result[heading] += line + "\n";
        }
    }
    return result;
}

std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

struct SourceOptions {
    std::vector<std::string> commands;  // the commands a source file defines
    std::set<std::string> options;      // the options its parser calls know
};

// Each command states its options where it reads its arguments (parseCommandArgs), so they
// are read from there, file by file, beside the commands the file defines.
std::vector<SourceOptions> commandOptionsFromSources() {
    const std::regex command(R"re(Command \w+Command\(\) \{\s*return \{\s*"([a-z-]+)")re");
    const std::regex call(R"re(parseCommandArgs\(([^;]*)\);)re");
    const std::regex option(R"re("(--[a-z-]+)")re");
    std::vector<SourceOptions> result;
    for (const auto& entry : std::filesystem::directory_iterator(QR_CLI_SOURCES)) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string source = read(entry.path());
        SourceOptions file{matches(source, command), {}};
        for (const std::string& arguments : matches(source, call))
            for (const std::string& o : matches(arguments, option)) file.options.insert(o);
        if (!file.commands.empty()) result.push_back(file);
    }
    return result;
}

class ManPage : public ::testing::Test {
protected:
    std::map<std::string, std::string> page = sections(read(QR_MAN_PAGE));
};

TEST_F(ManPage, EveryCommandOfTheTableHasItsSection) {
    for (const cli::Command& c : cli::commandTable())
        EXPECT_TRUE(page.count(c.name)) << "no section \"## " << c.name << "\"";
}

TEST_F(ManPage, EveryOptionOfACommandIsInItsSection) {
    const std::vector<SourceOptions> files = commandOptionsFromSources();
    // The reading of the sources sees every command of the table, and options at all.
    std::set<std::string> seen;
    std::size_t options = 0;
    for (const SourceOptions& f : files) {
        seen.insert(f.commands.begin(), f.commands.end());
        options += f.options.size();
    }
    for (const cli::Command& c : cli::commandTable()) EXPECT_TRUE(seen.count(c.name)) << c.name;
    EXPECT_GE(options, 20u);

    for (const SourceOptions& f : files) {
        for (const std::string& option : f.options) {
            bool described = false;
            for (const std::string& command : f.commands)
                described =
                    described || page[command].find("*" + option + "*") != std::string::npos;
            EXPECT_TRUE(described) << option << " of " << ::testing::PrintToString(f.commands);
        }
    }
}

// The subcommands of log keep their options in their own table, not in a parser call.
TEST_F(ManPage, EveryOptionOfALogSubcommandIsInTheLogSection) {
    for (const cli::LogSubcommand& s : cli::logSubcommands()) {
        EXPECT_NE(page["log"].find("*log " + s.name + "*"), std::string::npos) << s.name;
        std::set<std::string> options = s.valueOptions;
        options.insert(s.flagOptions.begin(), s.flagOptions.end());
        for (const std::string& option : options)
            EXPECT_NE(page["log"].find("*" + option + "*"), std::string::npos)
                << option << " of log " << s.name;
    }
}

TEST_F(ManPage, EveryOptionBeforeTheCommandIsUnderOptions) {
    const std::vector<std::string> global =
        matches(read(std::string(QR_CLI_SOURCES) + "/Options.cpp"),
                std::regex(R"re(name == "(-[-a-z]+)")re"));
    EXPECT_GE(global.size(), 7u);
    for (const std::string& option : global)
        EXPECT_NE(page["OPTIONS"].find("*" + option + "*"), std::string::npos) << option;
}

TEST_F(ManPage, EveryExitStatusIsExplained) {
    for (int status : {cli::kDone, cli::kLoggerFailed, cli::kRefused, cli::kFileFailed})
        EXPECT_NE(page["EXIT STATUS"].find("*" + std::to_string(status) + "*\n\t"),
                  std::string::npos)
            << status;
}

}  // namespace
}  // namespace qr
