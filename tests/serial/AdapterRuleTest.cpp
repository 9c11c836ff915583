// The udev rule for one USB serial adapter: its text for made-up devices, the devices that
// get none, and writing it into a rules folder of the test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/Errors.h"
#include "common/WholeFile.h"
#include "serial/AdapterRule.h"
#include "support/RuleFolder.h"

namespace qr {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";

SerialDevice adapter(const std::string& serial, const std::string& model = "FT232R USB UART") {
    return {"/dev/ttyUSB0", {kById}, "FTDI", model, serial, "0403", "6001", serial};
}

TEST(AdapterRule, TheRuleNamesThisAdapterOnly) {
    const AdapterRule rule = adapterRule(adapter("A1B2C3"), "/dev/ttyUSB0");
    EXPECT_EQ(rule.fileName, "70-quendarix-A1B2C3.rules");
    EXPECT_EQ(rule.text,
              "# The USB serial adapter 0403:6001 with the serial number A1B2C3 (FTDI FT232R USB "
              "UART, A1B2C3),\n"
              "# for the user logged in at this computer, without the group dialout;\n"
              "# ModemManager leaves it alone. Written by \"quendarix-cli ports --install-rule\";\n"
              "# delete this file to withdraw it.\n"
              "SUBSYSTEM==\"tty\", SUBSYSTEMS==\"usb\", ATTRS{idVendor}==\"0403\", "
              "ATTRS{idProduct}==\"6001\", ATTRS{serial}==\"A1B2C3\", TAG+=\"uaccess\", "
              "ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n");
}

TEST(AdapterRule, SerialNumbersARuleCanCarry) {
    struct Case {
        std::string serial;
        std::string fileName;
    };
    const Case cases[] = {
        {"FT4XYZ12", "70-quendarix-FT4XYZ12.rules"},
        {"0123456789ABCDEF0123", "70-quendarix-0123456789ABCDEF0123.rules"},
        {"ab:12.cd-34_5+6", "70-quendarix-ab:12.cd-34_5+6.rules"},
        {"reader", "70-quendarix-reader.rules"},  // beside the package's own 60-… rule
        {"1234", "70-quendarix-1234.rules"},
    };
    for (const Case& c : cases) {
        const AdapterRule rule = adapterRule(adapter(c.serial), "/dev/ttyUSB0");
        EXPECT_EQ(rule.fileName, c.fileName);
        EXPECT_THAT(rule.text, HasSubstr("ATTRS{serial}==\"" + c.serial + "\", TAG+="));
    }
}

TEST(AdapterRule, DevicesWithoutASafeSerialNumberGetNoRule) {
    struct Case {
        const char* what;
        SerialDevice device;
        const char* reason;
    };
    SerialDevice onBoard{"/dev/ttyS0", {}, "", "", "", "", "", ""};
    SerialDevice noSerial = adapter("");
    noSerial.serial = "";
    SerialDevice oddVendor = adapter("A1B2C3");
    oddVendor.usbVendorId = "04\"3";
    const Case cases[] = {
        {"on-board port", onBoard, "ist kein USB-Gerät"},
        {"no serial number", noSerial, "hat keine USB-Seriennummer"},
        {"odd vendor ID", oddVendor, "Unerwartete USB-Kennung"},
        // A glob would match other adapters; quotes, escapes and line ends would end the
        // value or the rule; a slash would leave the rules folder.
        {"glob star", adapter("A1*"), "nicht sicher vergleichen"},
        {"glob class", adapter("A1B2C[0-9]"), "nicht sicher vergleichen"},
        {"glob question mark", adapter("A1B2C?"), "nicht sicher vergleichen"},
        {"alternatives", adapter("A1B2C3|B"), "nicht sicher vergleichen"},
        {"quote", adapter("A1B2\", MODE=\"0666"), "nicht sicher vergleichen"},
        {"backslash", adapter("A1B2\\x2a"), "nicht sicher vergleichen"},
        {"line end", adapter("A1B2C3\nRUN+=\"/bin/sh\""), "nicht sicher vergleichen"},
        {"blank", adapter("A1B2 C3"), "nicht sicher vergleichen"},
        {"slash", adapter("../../x1234"), "nicht sicher vergleichen"},
        {"not ASCII", adapter("Ä1B2C3"), "nicht sicher vergleichen"},
        // Factory defaults that every adapter of a kind carries.
        {"short", adapter("123"), "tragen viele Adapter"},
        {"0001", adapter("0001"), "tragen viele Adapter"},
        {"zeros", adapter("00000000"), "tragen viele Adapter"},
        {"long default", adapter("0000000000000001"), "tragen viele Adapter"},
    };
    for (const Case& c : cases) {
        try {
            adapterRule(c.device, "/dev/ttyX");
            ADD_FAILURE() << c.what << ": a rule was made";
        } catch (const AdapterRuleRefused& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.reason)) << c.what;
            EXPECT_THAT(e.what(), HasSubstr("sudo adduser $USER dialout")) << c.what;
        }
    }
}

TEST(AdapterRule, TheDevicesOwnWordsStayInTheComment) {
    // A product name is the device's to choose: a line end in it must not start a rule.
    const AdapterRule rule =
        adapterRule(adapter("A1B2C3", "Evil\nSUBSYSTEM==\"tty\", MODE=\"0666\"\r"), "/dev/ttyUSB0");
    int ruleLines = 0;
    std::size_t start = 0;
    while (start < rule.text.size()) {
        const std::size_t end = rule.text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = rule.text.substr(start, end - start);
        EXPECT_EQ(line.find('\r'), std::string::npos);
        if (!line.starts_with("#")) {
            ++ruleLines;
            EXPECT_THAT(line, Not(HasSubstr("MODE")));
        }
        start = end + 1;
    }
    EXPECT_EQ(ruleLines, 1);
}

TEST(AdapterRule, TheSudoCommandQuotesWhatAShellWouldSplit) {
    EXPECT_EQ(installRuleCommand("/dev/ttyUSB0"),
              "sudo quendarix-cli ports --install-rule /dev/ttyUSB0");
    EXPECT_EQ(installRuleCommand(kById), "sudo quendarix-cli ports --install-rule " + kById);
    EXPECT_EQ(installRuleCommand("/dev/my logger"),
              "sudo quendarix-cli ports --install-rule '/dev/my logger'");
    EXPECT_EQ(installRuleCommand("/dev/it's$x"),
              "sudo quendarix-cli ports --install-rule '/dev/it'\\''s$x'");
}

TEST(AdapterRule, AdviceOnlyWhereARuleCanBeWritten) {
    const std::vector<SerialDevice> present{
        adapter("A1B2C3"),
        {"/dev/ttyACM0", {}, "Maker", "Logger", "", "1234", "abcd", ""},
        {"/dev/ttyS0", {}, "", "", "", "", "", ""}};
    EXPECT_EQ(installRuleAdvice("/dev/ttyUSB0", present),
              "a udev rule gives this adapter to the user logged in at this computer: sudo "
              "quendarix-cli ports --install-rule /dev/ttyUSB0");
    EXPECT_THAT(installRuleAdvice(kById, present), HasSubstr("--install-rule " + kById));
    EXPECT_EQ(installRuleAdvice("/dev/ttyACM0", present), "");  // no serial number
    EXPECT_EQ(installRuleAdvice("/dev/ttyS0", present), "");
    EXPECT_EQ(installRuleAdvice("/dev/ttyUSB7", present), "");  // not present
}

TEST(AdapterRule, WrittenCompleteThenUdevIsTold) {
    test::RuleFolder folder;
    const AdapterRule rule = adapterRule(adapter("A1B2C3"), "/dev/ttyUSB0");
    const std::string path = folder.path() + "/" + rule.fileName;

    EXPECT_EQ(installAdapterRule(rule, "/dev/ttyUSB0", folder.system()), RuleChange::Added);
    EXPECT_EQ(readWholeFile(path), rule.text);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{rule.fileName});  // no temporary left
    const std::vector<std::vector<std::string>> told{
        {"control", "--reload"}, {"trigger", "--settle", "--action=change", "/dev/ttyUSB0"}};
    EXPECT_EQ(folder.udevadmCalls(), told);

    // Again: nothing to write, udev is told all the same (the device may have been re-plugged).
    EXPECT_EQ(installAdapterRule(rule, "/dev/ttyUSB0", folder.system()), RuleChange::Unchanged);
    EXPECT_EQ(folder.udevadmCalls().size(), 4u);

    // An older text of the same name is replaced as a whole.
    std::ofstream(path) << "# an older rule\n";
    EXPECT_EQ(installAdapterRule(rule, "/dev/ttyUSB0", folder.system()), RuleChange::Replaced);
    EXPECT_EQ(readWholeFile(path), rule.text);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{rule.fileName});
}

TEST(AdapterRule, AFolderThatCannotBeWrittenTellsNoUdev) {
    test::RuleFolder folder;
    const AdapterRule rule = adapterRule(adapter("A1B2C3"), "/dev/ttyUSB0");
    RuleSystem system = folder.system();
    system.folder += "/missing";
    EXPECT_THROW(installAdapterRule(rule, "/dev/ttyUSB0", system), EInOutError);
    EXPECT_TRUE(folder.udevadmCalls().empty());

    // udevadm failing leaves the rule written: it holds from the next plug-in.
    folder.failUdevadm();
    EXPECT_THROW(installAdapterRule(rule, "/dev/ttyUSB0", folder.system()), std::runtime_error);
    EXPECT_EQ(readWholeFile(folder.path() + "/" + rule.fileName), rule.text);
}

}  // namespace
}  // namespace qr
