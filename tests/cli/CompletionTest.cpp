// The shells' completion as a user meets it: the script quendarix-cli writes, loaded into a
// real bash and asked what it offers after a few words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CliRunner.h"

namespace qr {
namespace {

using test::CliResult;
using test::CliRunner;

class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        const CliResult bash = cli.run({"completion", "bash"});
        ASSERT_EQ(bash.status, 0) << bash.err;
        std::ofstream(script()) << bash.out;
        std::filesystem::create_directories(cli.root() + "/flights/day");
        std::ofstream(cli.root() + "/flights/one.qvd") << "x";
    }

    std::string script() const { return cli.root() + "/completion.bash"; }

    // What bash offers for the last word, one per line, sorted, with the words before it as
    // bash splits them (after the program's name).
    std::string offered(const std::vector<std::string>& words) const {
        std::string line = "COMP_WORDS=(quendarix-cli";
        for (const std::string& w : words) line += " '" + w + "'";
        line += "); COMP_CWORD=" + std::to_string(words.size()) + "; _quendarix_cli; ";
        const CliResult r =
            cli.runProgram("/bin/bash", {"-c", "source '" + script() + "' && " + line +
                                                   "printf '%s\\n' \"${COMPREPLY[@]}\" | sort"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    }

    CliRunner cli;
};

TEST_F(Completion, BashOffersCommandsOptionsAndTheirValues) {
    const std::string flights = cli.root() + "/flights/";
    const struct {
        std::vector<std::string> words;
        std::string offered;
    } cases[] = {
        {{"s"}, "save\nscore\nsettings\nstatus\n"},
        {{"save", "--na"}, "--names-from-settings\n"},
        {{"delete", "-"}, "--help\n--yes\n"},
        {{"--sp"}, "--speed\n"},
        {{"-q", "--speed", "1"}, "115200\n19200\n"},
        // An option's value is no command, written apart or (as bash splits it) with "=".
        {{"--config", "x.ini", "ve"}, "verify\n"},
        {{"--config", "=", "x.ini", "ve"}, "verify\n"},
        {{"log", "i"}, "import\n"},
        {{"log", "import", "--"}, "--help\n--no-scores\n"},
        {{"log", "rebuild", "--into", flights + "o"}, flights + "one.qvd\n"},
        {{"save", "--from", flights}, flights + "day\n" + flights + "one.qvd\n"},
        {{"save", "--out", flights}, flights + "day\n"},
        {{"verify", flights + "o"}, flights + "one.qvd\n"},
        {{"save", "--pilot", ""}, "\n"},  // a text: nothing to offer
        {{"completion", "--"}, "--help\n"},
    };
    for (const auto& c : cases) {
        std::string words;
        for (const std::string& w : c.words) words += w + " ";
        EXPECT_EQ(offered(c.words), c.offered) << words;
    }
}

TEST_F(Completion, EveryCommandIsOffered) {
    const CliResult help = cli.run({"--help"});
    const std::string commands = offered({""});
    for (const char* command : {"ports", "download", "flights", "log", "completion"}) {
        EXPECT_NE(commands.find(std::string(command) + "\n"), std::string::npos) << command;
        EXPECT_NE(help.out.find(std::string("\n  ") + command + " "), std::string::npos);
    }
}

TEST_F(Completion, ZshLoadsTheScript) {
    if (!std::filesystem::exists("/bin/zsh")) GTEST_SKIP() << "zsh is not installed";
    const CliResult zsh = cli.run({"completion", "zsh"});
    ASSERT_EQ(zsh.status, 0);
    const std::string file = cli.root() + "/_quendarix-cli";
    std::ofstream(file) << zsh.out;
    // The script's functions without its last line, which runs only inside zsh's completion.
    const CliResult r =
        cli.runProgram("/bin/zsh", {"-c", ". <(sed '$d' '" + file +
                                              "') && _quendarix_cli_offer '' '' s && "
                                              "_quendarix_cli_offer 'log import' '' --"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* word : {"\nsave\n", "\nstatus\n", "\n--no-scores\n", "\n--help\n"})
        EXPECT_NE(("\n" + r.out).find(word), std::string::npos) << word << r.out;
}

TEST_F(Completion, OnlyBashAndZsh) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"completion"},
                                                 {"completion", "fish"},
                                                 {"completion", "bash", "zsh"}}) {
        const CliResult r = cli.run(args);
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace qr
