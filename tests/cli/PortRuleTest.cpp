// ports --install-rule over made-up devices and a rules folder of the test's own: what is
// printed, written and told to udev, and what is refused with which failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/CliErrors.h"
#include "cli/PortRule.h"
#include "common/Errors.h"
#include "common/WholeFile.h"
#include "support/RuleFolder.h"

namespace qr {
namespace {

using ::testing::HasSubstr;

const SerialDevice kAdapter{
    "/dev/ttyUSB0", {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"},
    "FTDI",         "FT232R USB UART",
    "A1B2C3",       "0403",
    "6001",         "A1B2C3"};
const SerialDevice kNoSerial{"/dev/ttyACM0", {}, "Maker", "Logger", "", "1234", "abcd", ""};

class PortRule : public ::testing::Test {
protected:
    int run(const std::vector<std::string>& positional, bool printOnly, bool privileged = true) {
        cli::CliContext context({}, out, err, false, false);
        return cli::installRule(context, positional, printOnly, {kNoSerial, kAdapter},
                                folder.system(privileged));
    }
    std::string ruleFile() const { return folder.path() + "/70-quendarix-A1B2C3.rules"; }

    test::RuleFolder folder;
    std::ostringstream out, err;
};

TEST_F(PortRule, PrintShowsTheFileAndWritesNothing) {
    EXPECT_EQ(run({"/dev/ttyUSB0"}, true, false), cli::kDone);
    EXPECT_EQ(out.str(), adapterRule(kAdapter, "/dev/ttyUSB0").text);
    EXPECT_EQ(err.str(), "Datei: " + ruleFile() + "\n");
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_TRUE(folder.udevadmCalls().empty());
}

TEST_F(PortRule, RootWritesTheRuleAndUdevAppliesItToTheDevice) {
    // Named by its by-id link; udev is told the device node.
    EXPECT_EQ(run({kAdapter.byId()}, false), cli::kDone);
    EXPECT_EQ(out.str(), ruleFile() + "\n");
    EXPECT_THAT(err.str(), HasSubstr("Regel geschrieben"));
    EXPECT_EQ(readWholeFile(ruleFile()), adapterRule(kAdapter, "/dev/ttyUSB0").text);
    ASSERT_EQ(folder.udevadmCalls().size(), 2u);
    EXPECT_EQ(folder.udevadmCalls()[1].back(), "/dev/ttyUSB0");
}

TEST_F(PortRule, WithoutRootItNamesTheSudoCommand) {
    try {
        run({"/dev/ttyUSB0"}, false, false);
        ADD_FAILURE() << "no failure";
    } catch (const EInOutError& e) {
        EXPECT_THAT(e.what(), HasSubstr("sudo quendarix-cli ports --install-rule /dev/ttyUSB0"));
    }
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_TRUE(folder.udevadmCalls().empty());
}

TEST_F(PortRule, UdevThatFailsIsAFailureWithTheRuleKept) {
    folder.failUdevadm();
    try {
        run({"/dev/ttyUSB0"}, false);
        ADD_FAILURE() << "no failure";
    } catch (const EInOutError& e) {
        EXPECT_THAT(e.what(), HasSubstr("udev hat sie nicht angewandt"));
    }
    EXPECT_EQ(readWholeFile(ruleFile()), adapterRule(kAdapter, "/dev/ttyUSB0").text);
    EXPECT_EQ(out.str(), "");
}

TEST_F(PortRule, WrongCallsAndRefusedDevices) {
    EXPECT_THROW(run({}, true), cli::UsageError);
    EXPECT_THROW(run({"/dev/ttyUSB0", "/dev/ttyACM0"}, true), cli::UsageError);
    EXPECT_THROW(run({"ttyUSB0"}, true), cli::UsageError);
    EXPECT_THROW(run({"/dev/ttyUSB9"}, true), cli::RefusedError);   // not present
    EXPECT_THROW(run({"/dev/ttyACM0"}, false), cli::RefusedError);  // no serial number
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(folder.entries().empty());
    EXPECT_TRUE(folder.udevadmCalls().empty());
}

}  // namespace
}  // namespace qr
