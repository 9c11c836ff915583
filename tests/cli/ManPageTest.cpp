// The man page quendarix-cli(1) against the command line itself: every command of the
// command table has its section, every option the table gives a command (or one of its
// subcommands) is in that section, every option before the command is under OPTIONS, and
// every exit status is explained.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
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

// Every option a command knows, with those of its subcommands (described in its section).
std::set<std::string> optionsOf(const cli::Command& command) {
    std::set<std::string> options;
    for (const cli::OptionSpec& o : command.options) options.insert(o.name);
    for (const cli::Command& sub : command.subcommands) options.merge(optionsOf(sub));
    return options;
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
    std::size_t options = 0;
    for (const cli::Command& c : cli::commandTable()) {
        for (const std::string& option : optionsOf(c)) {
            ++options;
            EXPECT_NE(page[c.name].find("*" + option + "*"), std::string::npos)
                << option << " of " << c.name;
        }
    }
    EXPECT_GE(options, 20u);  // the table is read at all
}

// Each subcommand of log has its entry in the log section (their options are checked above).
TEST_F(ManPage, EveryLogSubcommandIsInTheLogSection) {
    EXPECT_FALSE(cli::logCommand().subcommands.empty());
    for (const cli::Command& s : cli::logCommand().subcommands)
        EXPECT_NE(page["log"].find("*log " + s.name + "*"), std::string::npos) << s.name;
}

TEST_F(ManPage, EveryOptionBeforeTheCommandIsUnderOptions) {
    EXPECT_GE(cli::globalOptionTable().size(), 7u);
    for (const cli::OptionSpec& option : cli::globalOptionTable()) {
        EXPECT_NE(page["OPTIONS"].find("*" + option.name + "*"), std::string::npos) << option.name;
        if (!option.shortName.empty()) {
            EXPECT_NE(page["OPTIONS"].find("*" + option.shortName + "*"), std::string::npos)
                << option.shortName;
        }
    }
}

TEST_F(ManPage, EveryExitStatusIsExplained) {
    for (int status : {cli::kDone, cli::kLoggerFailed, cli::kRefused, cli::kFileFailed})
        EXPECT_NE(page["EXIT STATUS"].find("*" + std::to_string(status) + "*\n\t"),
                  std::string::npos)
            << status;
}

}  // namespace
}  // namespace qr
