// quendarix-cli against input a careful tester (or a hostile one) brings: a changed byte in
// a download, line breaks in header values, devices and FIFOs where files belong, the user's
// own terminal as the logger's port, files with nothing to score, a GPS spike, and standard
// output that cannot be written.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliRunner.h"
#include "common/PseudoTerminal.h"
#include "logger/DownloadArchive.h"
#include "settings/SettingsStore.h"
#include "support/IgcOracles.h"
#include "support/Pipe.h"

namespace qr {
namespace {

using test::CliResult;
using test::CliRunner;

// A record the simulator's noise could make of a B record: two forged fixes that passed the
// check of the file and raised its score, once they were part of a pilot's name.
const std::string kForgedPilot = "Hans\nB0945304600000N01000000EA0167601652";

// Ends a child that hangs instead of the test: a hang shows as status 128 + SIGALRM.
void timeLimit() {
    ::alarm(30);
}

std::string sampleMemory() {
    return CliRunner::read(QR_SAMPLE_MEMORY);
}

// The number of the line (from 1) that holds the first occurrence of text.
std::size_t lineOf(const std::string& bytes, const std::string& text) {
    const std::size_t at = bytes.find(text);
    return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + at, '\n'));
}

class CliHostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(std::filesystem::path(cli.config()).parent_path());
        std::ofstream(cli.config())
            << "[IGC]\nSITE=Hochalm\nCOMPID=HaMu\nPFAD=" << cli.out() << "\n";
    }

    void keep(const std::string& memory) {
        archive::keep(cli.archive(), memory, {2026, 12, 10, 14, 30, 12}, archive::Kind::Complete);
    }

    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string path = cli.root() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    CliRunner cli;
};

TEST_F(CliHostileInput, OneChangedByteLosesOnlyItsRecord) {
    std::string memory = sampleMemory();
    const std::size_t line = lineOf(memory, "B1102");
    memory[memory.find("B1102") + 1] = 'u';  // line noise: the transfer has no checksum
    keep(memory);

    const CliResult flights = cli.run({"flights"});
    EXPECT_EQ(flights.status, 0) << flights.err;
    EXPECT_EQ(std::count(flights.out.begin(), flights.out.end(), '\n'), 5) << flights.out;
    EXPECT_NE(flights.out.find("\n1\t2024-06-12\t11:02:06\t11:52:04\t2999\t"), std::string::npos)
        << flights.out;
    EXPECT_NE(flights.out.find("\n4\t2024-06-15\t09:45:30\t09:55:29\t600\t"), std::string::npos);
    EXPECT_NE(flights.err.find(": Track 1: 1 unlesbarer B-Record ausgelassen (Zeile " +
                               std::to_string(line) + ": 'u1' ist kein gültiger Integerwert)"),
              std::string::npos)
        << flights.err;

    // Every flight is saved; the first without the broken record, so that it reads as IGC.
    const CliResult save = cli.run({"save", "--all"});
    EXPECT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(cli.igcFiles(),
              (std::vector<std::string>{"46CHaMu1.igc", "46EHaMu1.igc", "46FHaMu1.igc"}));
    const std::string first = cli.out() + "46CHaMu1.igc";
    EXPECT_EQ(CliRunner::read(first).find("Bu102"), std::string::npos);
    EXPECT_EQ(cli.run({"verify", first}).status, 0);
    const test::OracleRun parser = test::igcParserRead(first);
    QR_REQUIRE_ORACLE(parser, "igc-parser");
    EXPECT_TRUE(parser.accepted) << parser.output;
    EXPECT_NE(parser.output.find("\"fixes\":2999"), std::string::npos) << parser.output;
}

TEST_F(CliHostileInput, ADownloadBrokenEverywhereYieldsNoFlightAsBefore) {
    std::string memory = sampleMemory();
    for (std::size_t at = 0; (at = memory.find("\nB", at)) != std::string::npos; ++at)
        memory[at + 2] = 'u';  // not 'x': "x1" is a hexadecimal number to the number rule
    keep(memory);
    const CliResult r = cli.run({"flights"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("'u1' ist kein gültiger Integerwert"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ausgelassen"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;  // the header only
}

TEST_F(CliHostileInput, HeaderValuesWithControlCharactersOrTooLongAreRefused) {
    keep(sampleMemory());
    const std::vector<std::string> names{"--names-from-settings", "--glider-type", "Alpha 5",
                                         "--glider-id", "D-1234"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {with({"save", "1", "--pilot", kForgedPilot}, names), "Pilot (--pilot)"},
        // Names from the logger: the pilot value is still refused, it is not safe anywhere.
        {{"save", "4", "--pilot", kForgedPilot}, "Pilot: enthält ein Steuerzeichen"},
        {{"save", "1", "--competition-id", "Liga\r2026"}, "Contest Bezeichnung (--competition-id)"},
        {{"save", "1", "--site", "Hoch\talm"}, "Site (Fluggelände): enthält ein Steuerzeichen"},
        {{"save", "1", "--site", std::string(66, 'x')},
         "Site (Fluggelände): zu lang (höchstens 65 Zeichen)"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli.run(c.args);
        EXPECT_EQ(r.status, 2) << c.named;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The same value kept in the settings, where the header dialog reads it too.
    SettingsStore(QString::fromStdString(cli.config()))
        .writeString("IGC", "PILOT", QString::fromStdString(kForgedPilot));
    const CliResult stored = cli.run(with({"save", "1"}, names));
    EXPECT_EQ(stored.status, 2);
    EXPECT_NE(stored.err.find("Pilot: enthält ein Steuerzeichen"), std::string::npos) << stored.err;
    EXPECT_TRUE(cli.igcFiles().empty());
}

TEST_F(CliHostileInput, OwnerSettingsAreCheckedBeforeAnythingIsSent) {
    // Refused before a port is opened: no logger is needed to see it.
    const struct {
        const char* key;
        std::string value;
        std::string message;
    } cases[] = {
        {"setPLT", kForgedPilot, "setPLT enthält ein Steuerzeichen"},
        {"setRES", "a\x7f", "setRES enthält ein Steuerzeichen"},
        {"setINT", "abc", "setINT: 'abc' ist kein gültiger Integerwert"},
    };
    for (const auto& c : cases) {
        CliRunner own;
        std::filesystem::create_directories(std::filesystem::path(own.config()).parent_path());
        SettingsStore(QString::fromStdString(own.config()))
            .writeString("Zelmor", c.key, QString::fromStdString(c.value));
        const CliResult r = own.run({"settings", "send"});
        EXPECT_EQ(r.status, 2) << c.key;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Versuchtes Gerät"), std::string::npos) << r.err;
    }
}

TEST_F(CliHostileInput, TheSettingsFileIsARegularFileOrNew) {
    const std::string fifo = cli.root() + "/settings.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The null device, made in the test's own folder where that is allowed (root): a build
    // with the fault replaces this one and not the system's.
    std::string null = cli.root() + "/null";
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) null = "/dev/null";
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {null, "Die Einstellungsdatei " + null + " ist keine gewöhnliche Datei (ein Gerät)"},
        {fifo, "ist keine gewöhnliche Datei (eine FIFO)"},
        {cli.root(), "ist ein Ordner"},
    };
    for (const auto& c : cases) {
        const CliResult r =
            cli.run({"--config", c.path, "ports", "--assign", "COM3", "/dev/ttyS0"}, timeLimit);
        EXPECT_EQ(r.status, 3) << c.path;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    struct stat st {};
    ASSERT_EQ(::stat(null.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A name that is not there yet is a new settings file.
    const std::string fresh = cli.root() + "/new.ini";
    EXPECT_EQ(cli.run({"--config", fresh, "ports", "--assign", "COM3", "/dev/ttyS0"}).status, 0);
    EXPECT_NE(CliRunner::read(fresh).find("COM3=/dev/ttyS0"), std::string::npos);
}

TEST_F(CliHostileInput, FifosDevicesAndHugeFilesAreNoIgcFilesOrDownloads) {
    keep(sampleMemory());
    const std::string fifo = cli.out() + "fifo.igc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", cli.out() + "zero.igc");
    std::filesystem::create_directory(cli.out() + "folder.igc");
    const std::string huge = cli.root() + "/huge.igc";  // sparse: costs no disk
    ASSERT_EQ(::truncate(file("huge.igc", "").c_str(), 33 << 20), 0);

    // The "already saved" check passes over them, quickly.
    const CliResult save = cli.run({"save", "--all"}, timeLimit);
    EXPECT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(std::count(save.out.begin(), save.out.end(), '\n'), 3) << save.out;

    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"verify", fifo}, "ist keine gewöhnliche Datei (eine FIFO)"},
        {{"verify", cli.out() + "zero.igc"}, "ist keine gewöhnliche Datei (ein Gerät)"},
        {{"verify", huge}, "ist größer als 32 MB"},
        {{"score", fifo}, "ist keine gewöhnliche Datei (eine FIFO)"},
        {{"score", "/dev/zero"}, "ist keine gewöhnliche Datei (ein Gerät)"},
        {{"flights", "--from", "/dev/zero"}, "/dev/zero: ist keine gewöhnliche Datei (ein Gerät)"},
        {{"flights", "--from", fifo}, "ist keine gewöhnliche Datei (eine FIFO)"},
        {{"flights", "--from", cli.out()}, "ist ein Ordner"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli.run(c.args, timeLimit);
        EXPECT_EQ(r.status, 3) << c.args[0] << " " << c.args.back();
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
}

TEST_F(CliHostileInput, AnEmptyFolderIsRefused) {
    // A download whose one flight is empty: where "" still meant "/", nothing gets written.
    keep("AQVD0471FLIGHT:1\r\nHFDTE150624\r\nAQVD0471FLIGHT:2\r\n");
    const CliResult r = cli.run({"save", "--all", "--out", ""});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("'--out' braucht einen Ordner"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(CliHostileInput, TheUsersOwnTerminalIsNeverTheLoggersPort) {
    PseudoTerminal terminal = openPseudoTerminal(true);
    termios before{};
    ASSERT_EQ(::tcgetattr(terminal.master.get(), &before), 0);
    const std::string slave = terminal.slavePath;
    // The child runs in a session of its own whose controlling terminal is the pty.
    const auto inSession = [&slave] {
        ::setsid();
        const int fd = ::open(slave.c_str(), O_RDWR);
        ::ioctl(fd, TIOCSCTTY, 0);
        ::alarm(30);
    };
    for (const std::string& port : {std::string("/dev/tty"), slave}) {
        const CliResult r = cli.run({"--port", port, "status"}, inSession);
        EXPECT_EQ(r.status, 2) << port << ": " << r.err;
        EXPECT_NE(r.err.find("ist das Terminal dieser Sitzung"), std::string::npos) << r.err;
    }
    termios after{};
    ASSERT_EQ(::tcgetattr(terminal.master.get(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST_F(CliHostileInput, ScoreNeedsFixes) {
    const struct {
        std::string name, bytes, says;
    } cases[] = {
        {"empty.igc", "", "keine Fixes"},
        {"header.igc", "AXVN001\r\nHFDTE150624\r\nHFPLTPILOT:Erika\r\n", "keine Fixes"},
        {"line.igc", std::string(10 << 20, 'B'), "keine Fixes"},
        {"twod.igc", "AXVN001\r\nB0945304600000N01000000EV0167601652\r\n",
         "keine Fixes mit 3D-Position"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli.run({"score", file(c.name, c.bytes)});
        EXPECT_EQ(r.status, 3) << c.name;
        EXPECT_NE(r.err.find(c.name + ": " + c.says), std::string::npos) << r.err;
        // The table's header line, and no row.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.name << r.out;
        EXPECT_EQ(r.out.find(c.name), std::string::npos) << c.name << r.out;
    }
}

TEST_F(CliHostileInput, AGpsSpikeIsLeftOutOfTheScore) {
    keep(sampleMemory());
    ASSERT_EQ(cli.run({"save", "4"}).status, 0);
    std::string flight = CliRunner::read(cli.out() + "46FHaMu1.igc");
    // The 300th fix a degree (111 km) further north for one second.
    std::size_t at = 0;
    for (int i = 0; i < 300; ++i) at = flight.find("\r\nB", at) + 2;
    ASSERT_EQ(flight.substr(at + 7, 2), "47");
    flight[at + 8] = '8';
    const std::string spiked = file("spiked.igc", flight);

    const CliResult r = cli.run({"score", spiked});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\t2.33\tyes\t"), std::string::npos) << r.out;  // as without it
    EXPECT_NE(r.err.find("spiked.igc: 1 Fix ausgelassen"), std::string::npos) << r.err;
}

TEST_F(CliHostileInput, WriteErrorsOnStandardOutputAreFileErrors) {
    keep(sampleMemory());
    ASSERT_EQ(cli.run({"save", "4"}).status, 0);
    const std::string igc = cli.out() + "46FHaMu1.igc";
    const std::string other = cli.root() + "/other";
    std::filesystem::create_directory(other);
    const auto toFull = [] {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, STDOUT_FILENO);
    };
    for (const std::vector<std::string>& args : {std::vector<std::string>{"flights"},
                                                 {"score", igc},
                                                 {"verify", igc},
                                                 {"save", "1", "--out", other}}) {
        const CliResult r = cli.run(args, toFull);
        EXPECT_EQ(r.status, 3) << args[0];
        EXPECT_NE(r.err.find("Die Standardausgabe konnte nicht geschrieben werden: Zu wenig "
                             "Speicherplatz"),
                  std::string::npos)
            << r.err;
    }

    // A reader that went away ends the program quietly, as it ends any Unix tool.
    test::Pipe pipe = test::openPipe();
    ASSERT_TRUE(pipe.readEnd);
    pipe.readEnd.reset();
    const CliResult closed =
        cli.run({"flights"}, [out = pipe.writeEnd.get()] { ::dup2(out, STDOUT_FILENO); });
    pipe.writeEnd.reset();
    EXPECT_EQ(closed.status, 128 + SIGPIPE);
    // Only the line naming the download read; nothing about the pipe.
    EXPECT_EQ(closed.err.rfind("Download: ", 0), 0u) << closed.err;
    EXPECT_EQ(std::count(closed.err.begin(), closed.err.end(), '\n'), 1) << closed.err;
}

TEST_F(CliHostileInput, SmallerThings) {
    keep(sampleMemory());
    // An option whose value was forgotten does not take the command for it.
    const CliResult speed = cli.run({"--speed", "download"});
    EXPECT_EQ(speed.status, 2);
    EXPECT_NE(speed.err.find("Option --speed braucht einen Wert vor dem Befehl 'download'"),
              std::string::npos)
        << speed.err;

    // The barogram follows the umask like the IGC files.
    const std::string png = cli.root() + "/one.png";
    const CliResult barogram =
        cli.run({"flights", "--barogram", "4", "--out", png}, [] { ::umask(022); });
    ASSERT_EQ(barogram.status, 0) << barogram.err;
    struct stat st {};
    ASSERT_EQ(::stat(png.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // Messages name the file or folder they are about, in German. (sysfs takes no new file,
    // not even from root.)
    const CliResult readOnly = cli.run({"save", "4", "--out", "/sys"});
    EXPECT_EQ(readOnly.status, 3);
    EXPECT_NE(readOnly.err.find("/sys/46FHaMu1.igc): Dateizugriff verweigert"), std::string::npos)
        << readOnly.err;
    const std::string missing = cli.root() + "/missing/one.geojson";
    ASSERT_EQ(cli.run({"save", "4"}).status, 0);
    const CliResult geojson = cli.run({"score", "--geojson", missing, cli.out() + "46FHaMu1.igc"});
    EXPECT_EQ(geojson.status, 3);
    EXPECT_NE(geojson.err.find(missing + ": Datei nicht gefunden"), std::string::npos)
        << geojson.err;
    const CliResult barogramMissing =
        cli.run({"flights", "--barogram", "4", "--out", cli.root() + "/missing/one.png"});
    EXPECT_EQ(barogramMissing.status, 3);
    EXPECT_NE(barogramMissing.err.find("/missing/one.png geschrieben werden: Datei nicht gefunden"),
              std::string::npos)
        << barogramMissing.err;
}

}  // namespace
}  // namespace qr
